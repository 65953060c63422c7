# Writes the tour script IN as a C++ string constant into OUT.
file(READ ${IN} text)
file(WRITE ${OUT}.tmp
  "// Made from platform/desktop/tour.ks by embed_tour.cmake; edit the script, not this.\n"
  "#include \"platform/desktop/program.h\"\n"
  "const char* const desktop::kTourScript = R\"tour_script(${text})tour_script\";\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
