#!/usr/bin/env python3
# Writes the sound fuzzer's seeds: small WAV effects of our own, the headers that once crashed
# SDL's loader and converter, and short MP3 tones encoded with lame (on PATH).
import math
import os
import struct
import subprocess
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sound_dir = os.path.join(here, "corpus", "sound")
os.makedirs(sound_dir, exist_ok=True)


def write(name, data):
    with open(os.path.join(sound_dir, name), "wb") as f:
        f.write(data)


def wav(tag, channels, rate, block_align, bits, data, extra=b"", data_length=None):
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * block_align, block_align, bits) + extra
    length = len(data) if data_length is None else data_length
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", length) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def tone(rate, channels, bits, seconds, hz=440.0):
    out = bytearray()
    for i in range(int(rate * seconds)):
        v = 0.3 * math.sin(2 * math.pi * hz * i / rate)
        for _ in range(channels):
            out += struct.pack("<B", 128 + round(v * 127)) if bits == 8 else struct.pack("<h", round(v * 32767))
    return bytes(out)


# Good effects.
write("pcm16_mono_22050.wav", wav(1, 1, 22050, 2, 16, tone(22050, 1, 16, 0.05)))
write("pcm8_mono_11025.wav", wav(1, 1, 11025, 1, 8, tone(11025, 1, 8, 0.05)))
write("pcm16_stereo_48000.wav", wav(1, 2, 48000, 4, 16, tone(48000, 2, 16, 0.03)))
ima_extra = struct.pack("<HH", 2, (256 - 4) * 2 + 1)
write("ima_adpcm_mono.wav", wav(0x11, 1, 22050, 256, 4, bytes(512), ima_extra))
# The headers that crashed or hung SDL: a 1 Hz rate (the repro as filed), rate 0, no
# channels, ADPCM with block align 0, and the 2756 Hz file whose converted size wrapped,
# cut after its header.
write("rate_1hz.wav", wav(1, 1, 1, 2, 16, b"\0\1" * 400))
write("rate_0.wav", wav(1, 1, 0, 2, 16, b"\0\1" * 400))
write("no_channels.wav", wav(1, 0, 22050, 2, 16, b"\0\1" * 400))
write("ima_block_align_0.wav", wav(0x11, 1, 22050, 0, 4, bytes(512), ima_extra))
ms_extra = struct.pack("<HHH", 32, 500, 7) + bytes(28)
write("ms_block_align_0.wav", wav(0x02, 1, 22050, 0, 4, bytes(512), ms_extra))
write("wraps_at_2756hz.wav", wav(1, 1, 2756, 1, 8, bytes(256), data_length=(1 << 26) + 4096))

# MP3 tones: the game's 44.1 kHz stereo and an 8 kHz mono one.
with tempfile.TemporaryDirectory() as scratch:
    for name, rate, channels, options in (("tone_44100_stereo.mp3", 44100, 2, ["-b", "128"]),
                                          ("tone_8000_mono.mp3", 8000, 1, ["-b", "24", "-m", "m"])):
        source = os.path.join(scratch, "tone.wav")
        with open(source, "wb") as f:
            f.write(wav(1, channels, rate, 2 * channels, 16, tone(rate, channels, 16, 0.1)))
        target = os.path.join(sound_dir, name)
        subprocess.run(["lame", "--quiet", "--resample", str(rate / 1000), *options, source, target], check=True)
