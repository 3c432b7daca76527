#!/usr/bin/env python3
"""Loudness over time of a raw recording from SDL's disk audio driver (float32 stereo, 44100 Hz):
RMS and peak of the left channel per window, in dB below full scale.

Record a windowed run with, for example:
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=drive.raw build-dev/kerbside --level 0 \\
      --script tests/scenes/scripts/level0_handbrake_and_knock.txt
then: tools/loudness.py drive.raw [--window 0.5]
"""

import argparse
import array
import math

RATE = 44100


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file")
    parser.add_argument("--window", type=float, default=0.5, help="seconds per row")
    args = parser.parse_args()
    samples = array.array("f")
    with open(args.file, "rb") as f:
        data = f.read()
    samples.frombytes(data[: len(data) // 8 * 8])
    frames = len(samples) // 2
    win = max(1, int(RATE * args.window))
    print(f"{frames / RATE:.2f} s")
    for start in range(0, frames - win + 1, win):
        total = peak = 0.0
        for k in range(2 * start, 2 * (start + win), 2):
            v = samples[k]
            total += v * v
            peak = max(peak, abs(v))
        rms = math.sqrt(total / win)
        print(f"{start / RATE:6.1f} s  rms {20 * math.log10(rms + 1e-9):6.1f} dBFS  peak {20 * math.log10(peak + 1e-9):6.1f} dBFS")


if __name__ == "__main__":
    main()
