// SDL's Web Audio backend calls these two library functions, which this emscripten does not
// link by itself; naming them as dependencies of an included function brings them in.
mergeInto(LibraryManager.library, {
  zelt_sdl_audio_deps__deps: ['$autoResumeAudioContext', '$dynCall'],
  zelt_sdl_audio_deps: function() {},
});
