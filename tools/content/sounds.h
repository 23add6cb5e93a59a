// The theme and the four effects, composed here and rendered by the synthesiser.
#pragma once

#include <string>

// Writes out_dir/theme.mp3 (through the lame encoder at lame_path) and click.wav,
// nextStage.wav, crash.wav and win.wav. Throws on any failure.
void write_sounds(const std::string& out_dir, const std::string& lame_path);
