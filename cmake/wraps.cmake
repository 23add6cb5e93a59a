# The calls that the test harness and the benchmarks take over with the linker's --wrap: the
# SDL calls that reach the outside world and the game's three sound calls (by mangled name).
set(ORVANDEL_WRAPPED_SYMBOLS
  SDL_PollEvent SDL_PeepEvents SDL_Flip SDL_Delay SDL_WarpMouse SDL_ShowCursor SDL_SetVideoMode
  _Z10play_themev _Z11play_effectPKc _Z10stop_themev)
set(ORVANDEL_WRAP_FLAGS "")
foreach(symbol ${ORVANDEL_WRAPPED_SYMBOLS})
  list(APPEND ORVANDEL_WRAP_FLAGS "-Wl,--wrap=${symbol}")
endforeach()
