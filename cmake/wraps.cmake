# The calls that the test harness and the benchmarks take over with the linker's --wrap: the
# SDL calls that reach the outside world. SDL's C functions only: the game's own sound calls
# are taken over by linking the recording sound backend (orvandel_sound_recording) instead.
set(ORVANDEL_WRAPPED_SYMBOLS
  SDL_PollEvent SDL_PeepEvents SDL_Flip SDL_Delay SDL_WarpMouse SDL_ShowCursor SDL_SetVideoMode)
set(ORVANDEL_WRAP_FLAGS "")
foreach(symbol ${ORVANDEL_WRAPPED_SYMBOLS})
  list(APPEND ORVANDEL_WRAP_FLAGS "-Wl,--wrap=${symbol}")
endforeach()
