#!/usr/bin/env python3
"""Independent reference values for the curve generator tests (plain doubles, as the C++ code)."""
import math
import struct


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


PRESET = dict(nominalSpeed=400.0, blackSignal=0.0039072041399776936, midGraySignal=0.009999999776482582,
              encodingGain=0.25659823417663574, encodingOffset=0.39100685715675354,
              encodingBlack=0.09286412596702576, cutPoint=0.1111111119389534)


def hermite(x, x0, x1):
    h = x1 - x0
    t = (x - x0) / h
    u = 1.0 - t
    return ((1.0 + 2.0 * t) * u * u, (3.0 - 2.0 * t) * t * t, h * t * u * u, -h * t * t * u)


class Cevra3:
    def __init__(self, p, E):
        self.p = p
        self.cut = p['cutPoint']
        self.linSlope = 1.0 / (self.cut * math.log(10.0))
        self.linOffset = math.log10(self.cut) - self.linSlope * self.cut
        r = E / p['nominalSpeed'] if E != 0 else 1.0
        self.smg = p['midGraySignal'] / r
        self.gain = (1.0 + (math.log(r) / math.log(2.0)) * -0.10999999999999999 / 3.0) * p['encodingGain']
        off = p['encodingOffset']
        for _ in range(3):
            shift = ((p['encodingBlack'] - off) / self.gain - self.linOffset) / self.linSlope
            off = p['encodingOffset'] - self.gain * math.log10(shift + 1.0)
        self.shift, self.offset = shift, off
        x = (1.0 - p['blackSignal']) / self.smg + shift
        self.white = self.gain * self.L(x) + off

    def L(self, x):
        return math.log10(x) if x > self.cut else self.linSlope * x + self.linOffset

    def encode(self, v):
        x = (v - self.p['blackSignal']) / self.smg + self.shift
        y = self.gain * self.L(x) + self.offset
        if y < 0:
            return 0.0
        if y <= 0.8 or self.white <= 1.0:
            return y
        w = hermite(y, 0.8, self.white)
        q = 0.2 / (self.white - 0.8)
        return 0.8 * w[0] + 1.0 * w[1] + 1.0 * w[2] + q * q * w[3]


class ToneMap3:
    def __init__(self, a, b):
        self.X = (0.0, 0.256, 0.391, 0.606, 1.0)
        self.Y = (0.0, 0.03 * a + 0.14, 0.4, 0.86 - 0.03 * b, 1.0)
        self.T = (0.1 * a + 0.266, 1.208 - 0.052 * a, 2.3986 - (a + b) * 0.15725, 0.2331 * b + 1.2591, b * 0.05 + 0.055)

    def ev(self, x):
        if x < self.X[0]:
            return self.Y[0]
        for j in range(4):
            if x < self.X[j + 1]:
                w = hermite(x, self.X[j], self.X[j + 1])
                return w[0] * self.Y[j] + w[1] * self.Y[j + 1] + w[2] * self.T[j] + w[3] * self.T[j + 1]
        return self.Y[4]


class Gamma3:
    def __init__(self, g, a):
        self.g, self.a = g, a
        self.brk = a / (g - 1.0)
        self.slope = ((a + 1.0) ** g * (g - 1.0) ** (g - 1.0)) / (a ** (g - 1.0) * g ** g)

    def lin(self, V):
        return ((V + self.a) / (self.a + 1.0)) ** self.g if V > self.brk else V / self.slope

    def code(self, L):
        return (1.0 + self.a) * L ** (1.0 / self.g) - self.a if L > self.brk / self.slope else L * self.slope


def clamp16(v):
    return 0 if v < 0 else 65535 if v > 65535 else v


def show(label, raw):
    # raw is the value before rounding/truncation; the distance to the next decision boundary shows
    # how safe the literal is.
    print(f'{label}: {raw!r}')


def cevra3_entry(c, i, n=65535):
    raw = n * c.encode(i / n) + 0.5
    return clamp16(math.floor(raw)), raw


def tonemap3_table(E, knee=1.0, shoulder=2.0, maxv=65535):
    c, g, t = Cevra3(PRESET, E), Gamma3(2.725, 0.097), ToneMap3(knee, shoulder)
    lB = g.lin(t.ev(PRESET['encodingBlack']))
    lW = g.lin(t.ev(min(c.white, 1.0)))
    gain = 0.9987789987789988 / (lW - lB)
    off = 0.001221001221001221 - gain * lB

    def entry(i):
        y = gain * g.lin(t.ev(i / 65535.0)) + off
        y = min(max(y, 0.0), 1.0)
        raw = maxv * y + 0.5
        return clamp16(int(raw)), raw
    return gain, off, entry


def c2v3_entry(E, i, size=65536, knee=1.0, shoulder=2.0):
    c, t = Cevra3(PRESET, E), ToneMap3(knee, shoulder)
    n = size - 1.0
    tB, tW = t.ev(c.encode(PRESET['blackSignal'])), t.ev(c.encode(1.0))
    q = 0.9843747615777829 / (tW - tB)
    y = (t.ev(c.encode(i / n)) - tB) * q + 0.015625238422217136
    if y >= 1.0:
        return 65535, y
    if y > 0:
        raw = y * 65535.0 + 0.5
        return clamp16(int(raw)), raw
    return 0, y


# ---- version 1 (the raw-format colour science's curves, ported) ----
V1_ELVON = (400.0, f32(f32(16) / f32(4095)), f32(f32(4) / f32(4095)), f32(0.01), f32(f32(262.5) / f32(1023)),
            f32(f32(400) / f32(1023)))
V1_K30 = (200.0, f32(f32(16) / f32(4095)), f32(f32(10) / f32(4095)), f32(f32(147) / f32(4095)),
          f32(f32(300) / f32(1023)), f32(f32(470) / f32(1023)))


def cevra1(base, E):
    r = E / base[0] if E > 0 else 1.0
    cut, a, ab, d = base[1], base[2], base[2] + base[3], base[5]
    ln2 = f32(0.6931471805599453)
    k = -0.11000001430511475
    s = (math.log(r) / ln2 * k / 3.0 + 1.0) * base[4]
    step = f32(f32(1.0) / f32(4095.0))
    y0 = math.log10(a / ab) * s + d
    y1 = math.log10((((cut + step) - cut) * r + a) / ab) * s + d

    def ev(x):
        if x > cut:
            return math.log10(((x - cut) * r + a) / ab) * s + d
        v = y0 + (y1 - y0) * (4095.0 * x - 4095.0 * cut)
        lin = x * 4095.0 / 1023.0
        return v if v > lin else lin
    return ev


def tonemap1(e, p, q):
    xs = (0.0, f32(0.256), f32(0.391), f32(0.606), 1.0)
    ys = (0.0, f32(0.03) * p + f32(0.14), f32(0.4), f32(0.86) - f32(0.03) * q, 1.0)
    ms = (f32(0.1) * p + f32(0.266), f32(1.208) - f32(0.052) * p, f32(2.3986) - (p + q) * f32(0.15725),
          f32(0.2331) * q + f32(1.2591), f32(0.05) * q + f32(0.055))
    e = max(e, 0.0)

    def ev(x):
        if x < xs[0]:
            return ys[0]
        if x >= xs[4]:
            return ys[4]
        i = 0
        while i < 3 and not (x < xs[i + 1]):
            i += 1
        h = xs[i + 1] - xs[i]
        t = (x - xs[i]) / h
        u = 1.0 - t
        H = ((1.0 + 2.0 * t) * u * u * ys[i] + (3.0 - 2.0 * t) * t * t * ys[i + 1] + t * u * u * h * ms[i]
             - t * t * u * h * ms[i + 1])
        return H ** e
    return ev


def unit32(i):
    return f32(f32(float(i)) / f32(65535.0))


if __name__ == '__main__':
    for E in (400, 1600, 3200, 100):
        c = Cevra3(PRESET, E)
        show(f'cevra3 E={E} white', c.white)
        for i in (0, 256, 1000, 4096, 20000, 50000, 60000, 65535):
            show(f'  cevra3 E={E} entry {i}', cevra3_entry(c, i))
    for name, g, a in (('709', 2.725, 0.097), ('P3', 3.0, 0.112), ('free', 2.4, 0.1)):
        gm = Gamma3(g, a)
        show(f'gamma {name} brk/slope', (gm.brk, gm.slope, gm.brk / gm.slope))
        for i in (0, 10, 100, 1000, 30000, 65535):
            raw = 65535 * gm.code(i / 65535) + 0.5
            show(f'  gamma {name} entry {i}', (clamp16(math.floor(raw)), raw))
        show(f'  gamma {name} linearize 0.05, 0.5', (gm.lin(0.05), gm.lin(0.5)))
    t = ToneMap3(1.0, 2.0)
    show('tonemap3 Y', t.Y)
    show('tonemap3 T', t.T)
    show('tonemap3 ev 0.1, 0.3, 0.5, 0.8', [t.ev(x) for x in (0.1, 0.3, 0.5, 0.8)])
    show('hermite(0.3, 0.2, 0.7)', hermite(0.3, 0.2, 0.7))
    for E in (400, 3200):
        gain, off, entry = tonemap3_table(E)
        show(f'tonemap3gen E={E} gain offset', (gain, off))
        for i in (0, 6086, 10000, 20000, 40000, 50000, 65535):
            show(f'  tonemap3gen E={E} entry {i}', entry(i))
    for E in (400, 1600):
        for i in (0, 256, 1000, 10000, 40000, 65535):
            show(f'c2v3 E={E} entry {i}', c2v3_entry(E, i))
    for i in (0, 100, 1000, 4095):
        show(f'c2v3 size 4096 entry {i}', c2v3_entry(400, i, size=4096))
    for base, bn in ((V1_ELVON, 'elvon'), (V1_K30, 'k30')):
        for E in (400, 3200):
            ev = cevra1(base, E)
            for i in (0, 256, 1000, 20000, 65535):
                raw = ev(unit32(i)) * 65535
                show(f'cevra1 {bn} E={E} entry {i}', (int(raw), raw))
    tm = tonemap1(1.0, 1.0, 1.0)
    for i in (0, 1000, 20000, 40000, 65535):
        raw = tm(unit32(i)) * 65535
        show(f'tonemap1 entry {i}', (int(raw), raw))
    tm2 = tonemap1(2.0, 1.0, 1.0)
    for i in (20000,):
        raw = tm2(unit32(i)) * 4095
        show(f'tonemap1 gamma2 max4095 entry {i}', (int(raw), raw))
    ev, tm = cevra1(V1_ELVON, 400), tonemap1(1.0, 1.0, 1.0)
    tB, tW = tm(ev(V1_ELVON[1])), tm(ev(1.0))
    q = 0.9843747615777829 / (tW - tB)
    for i in (0, 256, 1000, 10000, 40000, 65535):
        y = (tm(ev(i / 65535.0)) - tB) * q + 0.015625238422217136
        show(f'c2v1 entry {i}', (65535 if y >= 1 else int(y * 65535.0) if y > 0 else 0, y * 65535.0))
