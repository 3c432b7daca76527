#!/usr/bin/env python3
"""Synthesises Kerbside's sound clips into assets/sounds/ as 16-bit mono 44100 Hz WAV files.

Every clip is built from sines, simple waveforms and seeded noise, so running the script again
gives the same bytes. Loops (the engines, the skid, alarm, typing, both music tracks) are rendered into a
circular buffer: a note that rings past the end wraps round to the start, so the seam is silent.

Usage: tools/make_sounds.py [--out DIR] [--only NAME ...]
"""

import argparse
import math
import os
import random
import struct
import wave

RATE = 44100
TAU = 2.0 * math.pi


# --- building blocks -------------------------------------------------------------------------

def buffer(seconds):
    return [0.0] * int(round(seconds * RATE))


def add(buf, start_s, samples, gain=1.0, wrap=False):
    """Mixes samples into buf from start_s; with wrap the overflow continues at the buffer's start."""
    n = len(buf)
    i0 = int(round(start_s * RATE))
    for k, v in enumerate(samples):
        i = i0 + k
        if i >= n:
            if not wrap:
                break
            i %= n
        buf[i] += v * gain


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def adsr(n, attack, decay, sustain, release):
    """Envelope of n samples; times in seconds, the release taken from the end."""
    a = max(1, int(attack * RATE))
    d = max(1, int(decay * RATE))
    r = max(1, int(release * RATE))
    env = []
    for i in range(n):
        if i < a:
            e = i / a
        elif i < a + d:
            e = 1.0 - (1.0 - sustain) * (i - a) / d
        else:
            e = sustain
        left = n - i
        if left < r:
            e *= left / r
        env.append(e)
    return env


def decay_env(n, tau, attack=0.002):
    a = max(1, int(attack * RATE))
    return [min(1.0, i / a) * math.exp(-i / (tau * RATE)) for i in range(n)]


def tone(freq, seconds, shape="sine", harmonics=None, detune=0.0, phase=0.0):
    """One note without envelope. harmonics: list of (multiple, amplitude) for additive shapes."""
    n = int(seconds * RATE)
    out = [0.0] * n
    if shape == "sine":
        harmonics = [(1, 1.0)]
    elif shape == "square":
        harmonics = [(k, 1.0 / k) for k in range(1, 16, 2)]
    elif shape == "saw":
        harmonics = [(k, 1.0 / k) for k in range(1, 12)]
    elif shape == "triangle":
        harmonics = [(k, (1.0 / (k * k)) * (-1 if (k // 2) % 2 else 1)) for k in range(1, 10, 2)]
    for mult, amp in harmonics:
        f = freq * mult
        if f >= RATE * 0.45:
            continue
        for d in ((0.0,) if detune == 0.0 else (-detune, detune)):
            w = TAU * f * (1.0 + d) / RATE
            g = amp / (1 if detune == 0.0 else 2)
            p = phase
            for i in range(n):
                out[i] += g * math.sin(p + w * i)
    return out


def sweep(f0, f1, seconds, shape_harmonics=((1, 1.0),), curve=1.0):
    """A tone gliding from f0 to f1 with continuous phase."""
    n = int(seconds * RATE)
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = (i / n) ** curve
        f = f0 + (f1 - f0) * t
        phase += TAU * f / RATE
        out[i] = sum(a * math.sin(m * phase) for m, a in shape_harmonics)
    return out


def noise(seconds, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(int(seconds * RATE))]


def lowpass(samples, cutoff):
    a = 1.0 - math.exp(-TAU * cutoff / RATE)
    y = 0.0
    out = []
    for v in samples:
        y += a * (v - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    low = lowpass(samples, cutoff)
    return [v - l for v, l in zip(samples, low)]


def bandpass(samples, low, high):
    return lowpass(highpass(samples, low), high)


def resonator(samples, freq, q):
    """Two-pole resonant filter, for formants and body resonances."""
    r = math.exp(-math.pi * freq / (q * RATE))
    c = 2.0 * r * math.cos(TAU * freq / RATE)
    y1 = y2 = 0.0
    out = []
    g = 1.0 - r
    for v in samples:
        y = g * v + c * y1 - r * r * y2
        y2, y1 = y1, y
        out.append(y)
    return out


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def soft_clip(samples, drive=1.0):
    return [math.tanh(v * drive) for v in samples]


def normalise(samples, peak):
    m = max((abs(v) for v in samples), default=0.0)
    if m <= 0.0:
        return samples
    g = peak / m
    return [v * g for v in samples]


def fade_edges(samples, fade_in=0.002, fade_out=0.01):
    n = len(samples)
    a = max(1, int(fade_in * RATE))
    b = max(1, int(fade_out * RATE))
    out = list(samples)
    for i in range(min(a, n)):
        out[i] *= i / a
    for i in range(min(b, n)):
        out[n - 1 - i] *= i / b
    return out


def write_wav(path, samples):
    frames = bytearray()
    for v in samples:
        s = int(round(max(-1.0, min(1.0, v)) * 32767.0))
        frames += struct.pack("<h", s)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


# --- interface and pick-ups ------------------------------------------------------------------

def make_click(rng):
    n = int(0.05 * RATE)
    body = mul(tone(1800.0, 0.05), decay_env(n, 0.006))
    tick = mul(highpass(noise(0.05, rng), 2500.0), decay_env(n, 0.002, attack=0.0005))
    out = [b * 0.7 + t * 0.6 for b, t in zip(body, tick)]
    return normalise(fade_edges(out, 0.0005, 0.005), 0.7)


def make_coin(rng):
    out = buffer(0.55)
    bell = [(1, 1.0), (2, 0.25), (3, 0.12)]
    for start, note, length in ((0.0, 83, 0.09), (0.08, 88, 0.47)):
        n = int(length * RATE)
        add(out, start, mul(tone(midi_hz(note), length, harmonics=bell), decay_env(n, 0.16)))
    return normalise(fade_edges(out), 0.75)


def make_checkpoint(rng):
    out = buffer(0.7)
    for start, note in ((0.0, 76), (0.12, 81), (0.24, 88)):
        length = 0.7 - start
        n = int(length * RATE)
        add(out, start, mul(tone(midi_hz(note), length, "triangle"), decay_env(n, 0.18)), 0.6)
    return normalise(fade_edges(out), 0.75)


def make_typing(rng):
    """A second and a half of key strikes that loops while the instructions type themselves."""
    out = buffer(1.5)
    t = 0.02
    while t < 1.42:
        n = int(0.04 * RATE)
        pitch = rng.uniform(2200.0, 3400.0)
        strike = mul(resonator(noise(0.04, rng), pitch, 6.0), decay_env(n, 0.004, attack=0.0003))
        thock = mul(tone(rng.uniform(180.0, 260.0), 0.04), decay_env(n, 0.008))
        add(out, t, [s * 3.0 + k * 0.4 for s, k in zip(strike, thock)], rng.uniform(0.6, 1.0))
        t += rng.choice((0.07, 0.09, 0.1, 0.12, 0.16))
    return normalise(out, 0.6)


# --- the car -------------------------------------------------------------------------------

def make_horn(rng):
    """Two reedy tones a major third apart, like a dual-note car horn."""
    length = 0.7
    n = int(length * RATE)
    reed = [(k, 1.0 / k ** 0.8) for k in range(1, 14)]
    a = tone(415.0, length, harmonics=reed, detune=0.002)
    b = tone(523.0, length, harmonics=reed, detune=0.002)
    mix = [(x + y) * 0.5 for x, y in zip(a, b)]
    mix = bandpass(mix, 250.0, 3500.0)
    mix = soft_clip(normalise(mix, 1.0), 1.8)
    return normalise(mul(mix, adsr(n, 0.015, 0.05, 0.9, 0.06)), 0.85)


def make_alarm(rng):
    """Car alarm cycle: rising whoops, then fast chirps; every beep starts and ends at zero so it loops."""
    out = buffer(2.0)
    siren = [(1, 1.0), (3, 0.33), (5, 0.2)]
    t = 0.0
    for _ in range(3):
        seg = sweep(700.0, 1500.0, 0.36, siren, curve=0.7)
        add(out, t, mul(seg, adsr(len(seg), 0.01, 0.01, 1.0, 0.02)))
        t += 0.4
    for _ in range(4):
        seg = tone(1250.0, 0.09, harmonics=siren)
        add(out, t, mul(seg, adsr(len(seg), 0.005, 0.01, 1.0, 0.01)))
        t += 0.2
    return normalise(soft_clip(out, 1.5), 0.7)


def make_engine(rng):
    """Idle hum of one second: every partial fits a whole number of cycles, so the loop is seamless."""
    length = 1.0
    n = int(length * RATE)
    out = [0.0] * n
    firing = 32.0  # Hz, a four-cylinder at roughly 960 rpm; integer so it loops in one second
    for k in range(1, 40):
        amp = 1.0 / (k ** 1.1)
        if k % 2 == 0:
            amp *= 1.4  # even orders dominate an inline four
        ph = rng.uniform(0.0, TAU)
        w = TAU * firing * k / RATE
        for i in range(n):
            out[i] += amp * math.sin(ph + w * i)
    # a slow lope, also periodic in the loop length
    lope = [1.0 + 0.12 * math.sin(TAU * 4.0 * i / n) for i in range(n)]
    out = mul(out, lope)
    # circular low-pass: run twice so the filter state at the seam matches the start
    a = 1.0 - math.exp(-TAU * 900.0 / RATE)
    y = 0.0
    for _ in range(2):
        res = []
        for v in out:
            y += a * (v - y)
            res.append(y)
    return normalise(soft_clip(normalise(res, 1.0), 1.3), 0.6)


def engine_loop(rng, firing, tilt=1.1, even=1.4, third=1.0, half_order=0.0, cutoff=900.0, rasp=0.0,
                lope=0.12, lope_hz=4.0, clatter=0.0, drive=1.3):
    """A one-second idle loop of an engine whose cylinders fire `firing` times a second (an integer,
    so every partial fits the second and the loop is seamless). The character comes from which
    orders dominate (even for an inline four, every third for a triple, a half order for the uneven
    beat of a V8), how bright the exhaust is (cutoff), a rasp of firing-synchronous noise and, for a
    diesel, a clatter of short ticks on every firing."""
    n = RATE
    out = [0.0] * n
    orders = [(k, 1.0) for k in range(1, 40)]
    if half_order > 0.0:
        orders += [(k + 0.5, half_order) for k in range(0, 12)]
    for k, weight in orders:
        amp = weight / (k ** tilt)
        if float(k).is_integer():
            if int(k) % 2 == 0:
                amp *= even
            if int(k) % 3 == 0:
                amp *= third
        ph = rng.uniform(0.0, TAU)
        w = TAU * firing * k / RATE
        for i in range(n):
            out[i] += amp * math.sin(ph + w * i)
    if lope > 0.0:
        out = mul(out, [1.0 + lope * math.sin(TAU * lope_hz * i / n) for i in range(n)])
    if rasp > 0.0 or clatter > 0.0:
        # Noise shaped by the firing pulse, in a circular buffer so it loops too.
        hiss = bandpass(noise(1.0, rng), 600.0, 5000.0)
        period = RATE / firing
        for i in range(n):
            phase = (i % period) / period
            pulse = math.exp(-phase * 9.0)
            out[i] += hiss[i] * (rasp * pulse + clatter * (pulse ** 6) * 3.0)
    # circular low-pass: run twice so the filter state at the seam matches the start
    a = 1.0 - math.exp(-TAU * cutoff / RATE)
    y = 0.0
    for _ in range(2):
        res = []
        for v in out:
            y += a * (v - y)
            res.append(y)
    return normalise(soft_clip(normalise(res, 1.0), drive), 0.6)


def make_engine_hatchback(rng):
    """A small triple: a thrummy third order, a little brighter than the sedan."""
    return engine_loop(rng, 30, tilt=1.05, even=1.0, third=1.8, cutoff=1400.0, rasp=0.05, lope=0.08, lope_hz=5.0)


def make_engine_sedan(rng):
    """The smooth inline four of the standard car."""
    return engine_loop(rng, 32, cutoff=900.0)


def make_engine_pickup(rng):
    """A big four with a heavier, darker note."""
    return engine_loop(rng, 27, tilt=1.2, even=1.6, cutoff=750.0, rasp=0.04, lope=0.15, lope_hz=3.0)


def make_engine_sports(rng):
    """A high-revving six: bright, raspy, many strong upper orders."""
    return engine_loop(rng, 45, tilt=0.8, even=1.1, third=1.5, cutoff=3200.0, rasp=0.18, lope=0.05, lope_hz=6.0, drive=1.8)


def make_engine_van(rng):
    """A diesel four: dull, with the clatter of injection on every firing."""
    return engine_loop(rng, 26, tilt=1.25, even=1.5, cutoff=1100.0, clatter=0.22, lope=0.06, lope_hz=2.0)


def make_engine_jeep(rng):
    """A V8 burble: the half order gives the uneven lope of a cross-plane crank."""
    return engine_loop(rng, 22, tilt=1.0, even=1.2, half_order=0.7, cutoff=800.0, rasp=0.08, lope=0.2, lope_hz=3.0, drive=1.6)


def make_engine_ambulance(rng):
    """A smooth diesel six, a lighter clatter than the van."""
    return engine_loop(rng, 28, tilt=1.15, even=1.2, third=1.6, cutoff=1000.0, clatter=0.1, lope=0.05, lope_hz=2.0)


def make_engine_traffic(rng):
    """Other cars heard from the pavement: a muffled four, little but the low orders."""
    return engine_loop(rng, 34, tilt=1.4, even=1.3, cutoff=500.0, lope=0.1, lope_hz=3.0)


def make_skid(rng):
    """One second of tyre squeal that loops: a wavering whine near 1 kHz over rubbery noise. The
    noise runs through resonators twice round a circular buffer, so the seam is seamless."""
    n = RATE
    src = noise(1.0, rng)
    out = [0.0] * n
    for freq, q, gain in ((930.0, 30.0, 1.0), (1870.0, 24.0, 0.45), (2790.0, 18.0, 0.2)):
        # the squeal wavers a little, a whole number of times a second
        b = resonator(src + src, freq, q)[n:]
        wav = [1.0 + 0.25 * math.sin(TAU * 7.0 * i / n) for i in range(n)]
        for i in range(n):
            out[i] += b[i] * gain * wav[i]
    rub = bandpass(src + src, 300.0, 2500.0)[n:]
    for i in range(n):
        out[i] += rub[i] * 0.25
    return normalise(soft_clip(normalise(out, 1.0), 1.4), 0.6)


def make_thump(rng):
    """A body knock: a falling low thud, a short crunch of panel noise, no glass."""
    length = 0.45
    n = int(length * RATE)
    thud = sweep(95.0, 40.0, length, ((1, 1.0), (2, 0.35)), curve=2.0)
    thud = mul(thud, decay_env(n, 0.09, attack=0.001))
    crunch = bandpass(noise(length, rng), 200.0, 2200.0)
    crunch = mul(crunch, decay_env(n, 0.03))
    out = [t + 0.5 * c for t, c in zip(thud, crunch)]
    return normalise(fade_edges(soft_clip(out, 1.5)), 0.9)


def make_engine_start(rng):
    """Starter motor whirring, a catch, then the engine settling to idle."""
    out = buffer(1.8)
    # starter: a whine pulsed by compression strokes
    n = int(0.7 * RATE)
    whine = sweep(90.0, 120.0, 0.7, [(1, 1.0), (2, 0.5), (3, 0.3), (5, 0.2)])
    pulse = [0.55 + 0.45 * math.sin(TAU * 7.0 * i / RATE) ** 2 for i in range(n)]
    add(out, 0.0, mul(mul(whine, pulse), adsr(n, 0.02, 0.05, 0.9, 0.05)), 0.5)
    # catch and rev: firing frequency rises then settles
    m = int(1.1 * RATE)
    phase = 0.0
    rev = []
    for i in range(m):
        t = i / RATE
        f = 32.0 + 45.0 * math.exp(-((t - 0.25) / 0.18) ** 2) + 10.0 * math.exp(-t / 0.4)
        phase += TAU * f / RATE
        rev.append(sum(math.sin(k * phase) / k ** 1.1 for k in range(1, 18)))
    rev = mul(lowpass(rev, 1200.0), adsr(m, 0.01, 0.1, 0.8, 0.25))
    add(out, 0.65, rev, 0.8)
    burst = mul(lowpass(noise(0.08, rng), 800.0), decay_env(int(0.08 * RATE), 0.02))
    add(out, 0.65, burst, 1.5)
    return normalise(soft_clip(normalise(out, 1.0), 1.4), 0.75)


def make_crash(rng):
    """Metal and glass: a low thump, a broadband crunch and a few inharmonic rings."""
    length = 1.2
    n = int(length * RATE)
    out = [0.0] * n
    thump = mul(sweep(110.0, 40.0, length, ((1, 1.0),)), decay_env(n, 0.08))
    crunch = mul(bandpass(noise(length, rng), 200.0, 6000.0), decay_env(n, 0.18))
    for i in range(n):
        out[i] = thump[i] * 1.2 + crunch[i] * 1.6
    for f, tau in ((347.0, 0.35), (911.0, 0.25), (1523.0, 0.2), (2671.0, 0.12)):
        add(out, 0.0, mul(tone(f, length), decay_env(n, tau)), 0.18)
    # glass tinkles after the impact
    for _ in range(10):
        t = rng.uniform(0.05, 0.6)
        m = int(0.08 * RATE)
        add(out, t, mul(tone(rng.uniform(3000.0, 6000.0), 0.08), decay_env(m, 0.015)), 0.12)
    return normalise(fade_edges(soft_clip(out, 1.2)), 0.9)


def make_hit(rng):
    """A dull bump against a soft obstacle."""
    length = 0.35
    n = int(length * RATE)
    body = mul(sweep(150.0, 55.0, length, ((1, 1.0), (2, 0.3))), decay_env(n, 0.06))
    knock = mul(lowpass(noise(length, rng), 1500.0), decay_env(n, 0.025))
    out = [b + k * 1.8 for b, k in zip(body, knock)]
    return normalise(fade_edges(out), 0.85)


def make_hit2(rng):
    """A plastic clack against a cone or barrier: brighter and shorter than the first hit."""
    length = 0.3
    n = int(length * RATE)
    shell = resonator(noise(length, rng), 640.0, 9.0)
    shell2 = resonator(noise(length, rng), 1480.0, 12.0)
    env = decay_env(n, 0.04, attack=0.0008)
    out = [(a * 1.0 + b * 0.7) * e for a, b, e in zip(shell, shell2, env)]
    low = mul(tone(220.0, length), decay_env(n, 0.03))
    out = [o * 6.0 + l * 0.5 for o, l in zip(out, low)]
    return normalise(fade_edges(out), 0.85)


def voiced(pitch0, pitch1, formants, length, rng, breath=0.15):
    """A short vocal exclamation: a glottal pulse train through formant resonators."""
    n = int(length * RATE)
    phase = 0.0
    src = []
    for i in range(n):
        t = i / n
        f = pitch0 + (pitch1 - pitch0) * t
        phase += f / RATE
        # a sawtooth roughly like the glottal wave, plus breath
        src.append((phase % 1.0) * 2.0 - 1.0 + rng.uniform(-breath, breath))
    out = [0.0] * n
    for freq, q, gain in formants:
        r = resonator(src, freq, q)
        for i in range(n):
            out[i] += r[i] * gain
    return mul(out, adsr(n, 0.02, 0.05, 0.8, 0.12))


def make_people_hit(rng):
    out = voiced(190.0, 120.0, ((450.0, 8.0, 1.0), (800.0, 10.0, 0.6), (2600.0, 14.0, 0.2)), 0.4, rng)
    return normalise(fade_edges(out), 0.8)


def make_people_hit2(rng):
    out = voiced(260.0, 170.0, ((750.0, 8.0, 1.0), (1200.0, 10.0, 0.7), (2800.0, 14.0, 0.25)), 0.35, rng)
    return normalise(fade_edges(out), 0.8)


# --- jingles -------------------------------------------------------------------------------

def pluck(note, length, shape="triangle", tau=0.3, gain=1.0):
    n = int(length * RATE)
    return [v * gain for v in mul(tone(midi_hz(note), length, shape), decay_env(n, tau))]


def make_jingle_win(rng):
    out = buffer(1.8)
    for i, note in enumerate((72, 76, 79, 84)):
        add(out, i * 0.12, pluck(note, 0.5, "square", 0.12), 0.35)
    for note in (72, 76, 79, 84, 88):
        seg = tone(midi_hz(note), 1.3, "triangle", detune=0.003)
        add(out, 0.5, mul(seg, adsr(len(seg), 0.01, 0.2, 0.6, 0.6)), 0.3)
    add(out, 0.5, pluck(48, 1.3, "triangle", 0.5), 0.6)
    return normalise(fade_edges(out), 0.8)


def make_jingle_fail(rng):
    out = buffer(1.9)
    for i, note in enumerate((67, 66, 65)):
        seg = tone(midi_hz(note), 0.35, "saw")
        add(out, i * 0.38, mul(lowpass(seg, 1800.0), adsr(len(seg), 0.01, 0.05, 0.8, 0.08)), 0.4)
    # the last note droops and wobbles, the sad-trombone cliché
    n = int(0.8 * RATE)
    phase = 0.0
    last = []
    for i in range(n):
        t = i / RATE
        f = midi_hz(64) * (1.0 - 0.03 * t) * (1.0 + 0.012 * math.sin(TAU * 6.0 * t))
        phase += TAU * f / RATE
        last.append(sum(math.sin(k * phase) / k for k in range(1, 10)))
    last = mul(lowpass(last, 1500.0), adsr(n, 0.01, 0.1, 0.8, 0.35))
    add(out, 1.14, last, 0.4)
    return normalise(fade_edges(out), 0.8)


# --- music ---------------------------------------------------------------------------------

def drum_kick(rng):
    n = int(0.3 * RATE)
    return mul(sweep(120.0, 45.0, 0.3, ((1, 1.0),), curve=0.4), decay_env(n, 0.08))


def drum_hat(rng, length=0.05):
    n = int(length * RATE)
    return mul(highpass(noise(length, rng), 7000.0), decay_env(n, 0.012, attack=0.0005))


def drum_snare(rng):
    n = int(0.2 * RATE)
    body = mul(tone(190.0, 0.2), decay_env(n, 0.04))
    rattle = mul(bandpass(noise(0.2, rng), 1200.0, 8000.0), decay_env(n, 0.06))
    return [b * 0.6 + r * 1.2 for b, r in zip(body, rattle)]


def pad(notes, length, gain):
    out = [0.0] * int(length * RATE)
    for note in notes:
        seg = tone(midi_hz(note), length, harmonics=[(1, 1.0), (2, 0.3), (3, 0.12)], detune=0.004)
        seg = mul(seg, adsr(len(seg), 0.25, 0.3, 0.8, 0.4))
        for i, v in enumerate(seg):
            out[i] += v * gain
    return out


def make_music_menu(rng):
    """Four bars at 100 bpm, relaxed: C - Am - F - G under a simple melody."""
    beat = 0.6
    bar = 4 * beat
    out = buffer(4 * bar)
    chords = [(60, 64, 67), (57, 60, 64), (53, 57, 60), (55, 59, 62)]
    roots = [48, 45, 41, 43]
    for i, (chord, root) in enumerate(zip(chords, roots)):
        t = i * bar
        add(out, t, pad(chord, bar + 0.3, 0.12), wrap=True)
        for b in range(4):
            add(out, t + b * beat, pluck(root if b % 2 == 0 else root + 7, beat, "triangle", 0.25), 0.3,
                wrap=True)
        # a soft arpeggio in eighths
        arp = [chord[0] + 12, chord[1] + 12, chord[2] + 12, chord[1] + 12] * 2
        for k, note in enumerate(arp):
            add(out, t + k * beat / 2, pluck(note, 0.35, "sine", 0.09), 0.08, wrap=True)
    melody = [  # beat from the start of the loop, midi note, beats
        (0, 76, 1), (1, 74, 0.5), (1.5, 72, 0.5), (2, 74, 2),
        (4, 72, 1), (5, 69, 1), (6, 72, 2),
        (8, 69, 1), (9, 72, 1), (10, 77, 1.5), (11.5, 76, 0.5),
        (12, 74, 2), (14, 71, 1), (15, 74, 1),
    ]
    for b, note, beats in melody:
        seg = tone(midi_hz(note), beats * beat + 0.15, "triangle")
        seg = mul(seg, adsr(len(seg), 0.02, 0.1, 0.7, 0.15))
        add(out, b * beat, seg, 0.14, wrap=True)
    return normalise(out, 0.55)


def make_music_gameplay(rng):
    """Four bars at 120 bpm in A minor with a driving beat: Am - F - C - G."""
    beat = 0.5
    bar = 4 * beat
    out = buffer(4 * bar)
    progression = [(57, 60, 64), (53, 57, 60), (48, 52, 55), (55, 59, 62)]
    bass_roots = [45, 41, 36, 43]
    kick = drum_kick(rng)
    snare = drum_snare(rng)
    for i, (chord, root) in enumerate(zip(progression, bass_roots)):
        t0 = i * bar
        for b in range(4):
            add(out, t0 + b * beat, kick, 0.5, wrap=True)
            if b % 2 == 1:
                add(out, t0 + b * beat, snare, 0.25, wrap=True)
        for e in range(8):
            add(out, t0 + e * beat / 2, drum_hat(rng), 0.08 if e % 2 else 0.05, wrap=True)
            note = root if e % 4 != 3 else root + 12
            seg = lowpass(tone(midi_hz(note), beat / 2, "saw"), 700.0)
            add(out, t0 + e * beat / 2, mul(seg, adsr(len(seg), 0.005, 0.05, 0.6, 0.03)), 0.22, wrap=True)
        # stabbed chords on the off-beats
        for b in range(4):
            for note in chord:
                seg = lowpass(tone(midi_hz(note + 12), beat * 0.4, "square"), 2500.0)
                add(out, t0 + (b + 0.5) * beat, mul(seg, adsr(len(seg), 0.005, 0.05, 0.5, 0.05)), 0.035,
                    wrap=True)
    lead = [  # beat from the start of the loop, note, beats
        (0, 76, 1.5), (1.5, 74, 0.5), (2, 72, 1), (3, 69, 1),
        (4, 72, 1.5), (5.5, 74, 0.5), (6, 76, 2),
        (8, 79, 1), (9, 76, 1), (10, 74, 1), (11, 72, 1),
        (12, 71, 2), (14, 74, 1), (15, 76, 1),
    ]
    for b, note, beats in lead:
        seg = tone(midi_hz(note), beats * beat, "square")
        seg = mul(lowpass(seg, 3000.0), adsr(len(seg), 0.01, 0.08, 0.6, 0.05))
        add(out, b * beat, seg, 0.07, wrap=True)
    return normalise(soft_clip(normalise(out, 1.0), 1.2), 0.55)


CLIPS = {
    "click": make_click,
    "coin": make_coin,
    "checkpoint": make_checkpoint,
    "typing": make_typing,
    "horn": make_horn,
    "alarm": make_alarm,
    "engine": make_engine,
    "engine_start": make_engine_start,
    "engine_hatchback": make_engine_hatchback,
    "engine_sedan": make_engine_sedan,
    "engine_pickup": make_engine_pickup,
    "engine_sports": make_engine_sports,
    "engine_van": make_engine_van,
    "engine_jeep": make_engine_jeep,
    "engine_ambulance": make_engine_ambulance,
    "engine_traffic": make_engine_traffic,
    "skid": make_skid,
    "thump": make_thump,
    "crash": make_crash,
    "hit": make_hit,
    "hit2": make_hit2,
    "people_hit": make_people_hit,
    "people_hit2": make_people_hit2,
    "jingle_win": make_jingle_win,
    "jingle_fail": make_jingle_fail,
    "music_menu": make_music_menu,
    "music_gameplay": make_music_gameplay,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "assets", "sounds"))
    parser.add_argument("--only", nargs="*", help="clip names to make (default: all)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    names = args.only or list(CLIPS)
    total = 0
    for name in names:
        if name not in CLIPS:
            parser.error(f"unknown clip {name!r}; known: {', '.join(CLIPS)}")
        # each clip has its own seed so editing one leaves the others' bytes unchanged
        rng = random.Random(f"kerbside-{name}")
        samples = CLIPS[name](rng)
        path = os.path.join(args.out, name + ".wav")
        write_wav(path, samples)
        size = os.path.getsize(path)
        total += size
        print(f"{name:16s} {len(samples) / RATE:6.2f} s {size / 1024:8.1f} KiB")
    print(f"{'total':16s} {'':8s} {total / 1024:8.1f} KiB")


if __name__ == "__main__":
    main()
