# Writes the tour script IN as the C++ string constant desktop::NAME into OUT.
file(READ ${IN} text)
get_filename_component(source ${IN} NAME)
file(WRITE ${OUT}.tmp
  "// Made from platform/desktop/${source} by embed_tour.cmake; edit the script, not this.\n"
  "#include \"platform/desktop/program.h\"\n"
  "const char* const desktop::${NAME} = R\"tour_script(${text})tour_script\";\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
