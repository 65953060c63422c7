// SDL's own page code calls these helpers of emscripten's without asking for them: asked for here.
mergeInto(LibraryManager.library, {
  kestrine_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  kestrine_sdl_helpers: function () {},
});
