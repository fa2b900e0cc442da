#!/usr/bin/env python3
"""Generates the colour-data tables of the decoder settings (rawformat/ColorDataTables.inc).

Run by hand from the repository root:  python3 tools/colourdata/generate_colour_data.py
The output is committed; the build only compiles it. Standard library only, deterministic.

Model
-----
* Illuminants: blackbody (Planck) spectra at each table key, 380-780 nm in 5 nm steps.
* Observer: the CIE 1931 2-degree colour-matching functions in their multi-lobe Gaussian form
  (Wyman, Sloan and Shirley, 2013); close enough for a camera model.
* Sensors: red, green and blue sensitivities are skewed Gaussians (green peak 535 nm) with channel
  amplitudes. The two sensor families (the current camera and the two older models) differ in
  peaks, widths and amplitudes, fitted within fixed realistic bounds to the rows that the camera
  data fixes: for the current camera its first gain row (met exactly by the amplitudes) and that
  row's slope, preferring a well separated sensor; for the older models their four gain rows with
  their slopes and their first matrix row, in least squares.
* Gains: the white-balance gain of a channel is the reciprocal of the channel's response to the
  illuminant. Tint mode 1 normalises green to exactly 1.0; tint mode 2 normalises the smallest
  gain to exactly 1.0.
* Slope: tint moves the white point across the illuminant locus. In the chromaticity plane of
  the inverse gains (cr, cb) = (1/r, 1/b) / (1/r + 1/g + 1/b) the slope is the perpendicular to
  the locus tangent, -dcr/dcb, taken by a central difference in mired. It is positive because a
  hotter illuminant lowers cr and raises cb.
* Matrices: camera RGB, white balanced for the illuminant, to a D65-referred working space, the
  scene adapted from the illuminant to D65 by the Bradford transform; fitted by least squares over
  a fixed set of smooth reflectance spectra with every row constrained to sum to 1, so white
  stays white.
  Working spaces: the camera's wide gamut for the current processing (the inverse of its fixed
  ITU709 conversion applied to ITU709), ITU709 for the first processing version and for the
  older cameras.
Rows that the camera data fixes are written verbatim; every other number comes from the model.
"""
import math
import os
import sys

WAVELENGTHS = [380.0 + 5.0 * i for i in range(81)]

KEYS_A = [2000, 2100, 2200, 2400, 2600, 2900, 3200, 3500, 3900, 4300, 4700, 5100, 5600, 6500, 7500, 9000, 11000]
KEYS_C = [3200, 4300, 5600, 7000]
KEYS_D = sorted(KEYS_A + [7000])

# Rows fixed by the camera data, kept as the text that is written out.
FIXED_A_GAIN = {2000: ["0.678630160460973", "1.0", "3.59577547018704", "2.09228463395181"]}
FIXED_C_GAIN = {
    3200: ["1.0", "1.11", "2.01", "1.29601227266691"],
    4300: ["1.05", "1.0", "1.47", "1.04143034095236"],
    5600: ["1.15", "1.0", "1.21", "0.896929624358976"],
    7000: ["1.25", "1.0", "1.21", "0.812318307036174"],
}
FIXED_C_MATRIX = {3200: ["2.0772", "-0.80352", "-0.27368", "-0.15296", "1.33023", "-0.17727",
                         "-0.14565", "-0.67441", "1.82006"]}

# Fixed wide gamut to ITU709 conversion of the current processing.
WG_TO_709 = [[1.485007, -0.401216, -0.083791],
             [-0.033732, 1.282887, -0.249155],
             [-0.010776, -0.122018, 1.111242]]
BRADFORD = [[0.8951, 0.2664, -0.1614],
            [-0.7502, 1.7135, 0.0367],
            [0.0389, -0.0685, 1.0296]]
D65_XYZ = [0.95047, 1.0, 1.08883]
XYZ_TO_709 = [[3.2404542, -1.5371385, -0.4985314],
              [-0.9692660, 1.8760108, 0.0415560],
              [0.0556434, -0.2040259, 1.0572252]]


def lobe(x, mu, s1, s2):
    t = (x - mu) / (s1 if x < mu else s2)
    return math.exp(-0.5 * t * t)


def cmf(lam):
    x = 1.056 * lobe(lam, 599.8, 37.9, 31.0) + 0.362 * lobe(lam, 442.0, 16.0, 26.7) - 0.065 * lobe(lam, 501.1, 20.4, 26.2)
    y = 0.821 * lobe(lam, 568.8, 46.9, 40.5) + 0.286 * lobe(lam, 530.9, 16.3, 31.1)
    z = 1.217 * lobe(lam, 437.0, 11.8, 36.0) + 0.681 * lobe(lam, 459.0, 26.0, 13.8)
    return (x, y, z)


CMF = [cmf(l) for l in WAVELENGTHS]


def planck(lam_nm, temp):
    lam = lam_nm * 1e-9
    return 1.0 / (lam ** 5 * (math.exp(1.4387768775e-2 / (lam * temp)) - 1.0))


def spectrum(temp):
    s = [planck(l, temp) for l in WAVELENGTHS]
    m = max(s)
    return [v / m for v in s]


class Sensor:
    """Skewed Gaussian sensitivities (peak, width below, width above) with channel amplitudes."""

    def __init__(self, red, green, blue, amplitudes=(1.0, 1.0, 1.0)):
        self.amplitudes = amplitudes
        self.curves = [[a * lobe(l, *c) for l in WAVELENGTHS]
                       for a, c in zip(amplitudes, (red, green, blue))]
        self.shape = (red, green, blue)

    def response(self, spd):
        return [sum(c * s for c, s in zip(curve, spd)) for curve in self.curves]

    def with_amplitudes(self, amplitudes):
        return Sensor(*self.shape, amplitudes=amplitudes)


def matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def matvec(a, v):
    return [sum(a[i][k] * v[k] for k in range(3)) for i in range(3)]


def inverse(m):
    a, b, c = m[0]
    d, e, f = m[1]
    g, h, i = m[2]
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return [[(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det],
            [(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det],
            [(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det]]


def inverse_gains(sensor, temp):
    resp = sensor.response(spectrum(temp))
    return resp  # proportional to 1/gain


def chromaticity(inv):
    s = sum(inv)
    return inv[0] / s, inv[2] / s


def gains(sensor, temp, tint_mode):
    inv = inverse_gains(sensor, temp)
    g = [1.0 / v for v in inv]
    norm = g[1] if tint_mode == 1 else min(g)
    out = [v / norm for v in g]
    if tint_mode == 1:
        out[1] = 1.0
    else:
        out[out.index(min(out))] = 1.0
    return out


def slope(sensor, temp):
    mired = 1e6 / temp
    lo = chromaticity(inverse_gains(sensor, 1e6 / (mired + 1.0)))
    hi = chromaticity(inverse_gains(sensor, 1e6 / (mired - 1.0)))
    dr, db = hi[0] - lo[0], hi[1] - lo[1]
    return -dr / db


def reflectances():
    out = []
    for centre in range(420, 700, 20):
        out.append([0.05 + 0.85 * lobe(l, centre, 30.0, 30.0) for l in WAVELENGTHS])
    for edge in range(450, 700, 50):
        rise = [0.05 + 0.85 / (1.0 + math.exp(-(l - edge) / 15.0)) for l in WAVELENGTHS]
        out.append(rise)
        out.append([0.95 - v for v in rise])
    out.append([0.18] * len(WAVELENGTHS))
    return out


REFLECTANCES = reflectances()


def fit_matrix(sensor, temp, to_target):
    """Least squares, rows summing to 1: white-balanced camera RGB to the adapted working space."""
    spd = spectrum(temp)

    def xyz(spd):
        return [sum(spd[n] * CMF[n][c] for n in range(len(spd))) for c in range(3)]

    cam_w = sensor.response(spd)
    white = xyz(spd)
    white = [v / white[1] for v in white]
    lms_w = matvec(BRADFORD, white)
    lms_d65 = matvec(BRADFORD, D65_XYZ)
    scale = [[lms_d65[i] / lms_w[i] if i == j else 0.0 for j in range(3)] for i in range(3)]
    to_target = matmul(to_target, matmul(inverse(BRADFORD), matmul(scale, BRADFORD)))
    tgt_w = matvec(to_target, white)
    cams, tgts = [], []
    for refl in REFLECTANCES:
        lit = [r * s for r, s in zip(refl, spd)]
        c = sensor.response(lit)
        t = matvec(to_target, [v / (sum(spd[n] * CMF[n][1] for n in range(len(spd)))) for v in xyz(lit)])
        cams.append([c[k] / cam_w[k] for k in range(3)])
        tgts.append([t[k] / tgt_w[k] for k in range(3)])
    a = [[sum(c[i] * c[j] for c in cams) for j in range(3)] for i in range(3)]
    ai = inverse(a)
    ones = [1.0, 1.0, 1.0]
    ai1 = matvec(ai, ones)
    rows = []
    for r in range(3):
        b = [sum(t[r] * c[k] for t, c in zip(tgts, cams)) for k in range(3)]
        aib = matvec(ai, b)
        mu = (1.0 - sum(aib)) / sum(ai1)
        row = [aib[k] + mu * ai1[k] for k in range(3)]
        # Put the rounding residue of the constraint on the diagonal so the row sums to 1.
        row[r] = 1.0 - sum(row[k] for k in range(3) if k != r)
        rows.append(row)
    return rows


def fit(params, cost, steps, rounds=60):
    """Coordinate search; small and dependable for a handful of parameters."""
    best = cost(params)
    for _ in range(rounds):
        for i, step in enumerate(steps):
            for direction in (1.0, -1.0):
                while True:
                    trial = list(params)
                    trial[i] += direction * step
                    c = cost(trial)
                    if c < best:
                        params, best = trial, c
                    else:
                        break
        steps = [s * 0.5 for s in steps]
    return params


GREEN_PEAK = 535.0
BOUNDS = [(570.0, 630.0), (22.0, 50.0), (22.0, 50.0), (440.0, 480.0), (18.0, 40.0)]


def make_sensor(p):
    # p: red peak, red width, green width, blue peak, blue width (widths below the peak; the
    # long-wavelength side of red and the short side of blue fall off a little faster).
    return Sensor((p[0], p[1], p[1] * 0.8), (GREEN_PEAK, p[2], p[2]), (p[3], p[4] * 0.9, p[4]))


def out_of_bounds(p):
    return any(not (lo <= v <= hi) for v, (lo, hi) in zip(p, BOUNDS))


def off_diagonal(m):
    return sum(m[i][j] ** 2 for i in range(3) for j in range(3) if i != j)


def amplitudes_for(sensor, rows):
    """Red and blue amplitudes (green 1) that best match the gain ratios of the given rows (in logs)."""
    lr, lb = [], []
    for k, row in rows.items():
        c = sensor.response(spectrum(k))
        # gain_r / gain_g = (c_g / c_r) / a_r  ->  log a_r = log(c_g / c_r) - log(target ratio)
        lr.append(math.log(c[1] / c[0]) - math.log(row[0] / row[1]))
        lb.append(math.log(c[1] / c[2]) - math.log(row[2] / row[1]))
    return (math.exp(sum(lr) / len(lr)), 1.0, math.exp(sum(lb) / len(lb)))


def fitted(p, rows):
    s = make_sensor(p)
    return s.with_amplitudes(amplitudes_for(s, rows))


def fit_elvon():
    """Current camera: the first gain row is met exactly through the amplitudes; the shape is chosen
    so the slope at that row is met too while the sensor stays well separated (small matrices)."""
    row = [float(v) for v in FIXED_A_GAIN[2000]]
    rows = {2000: row[:3]}

    def cost(p):
        if out_of_bounds(p):
            return float("inf")
        s = fitted(p, rows)
        return (math.log(slope(s, 2000) / row[3]) ** 2
                + 0.002 * off_diagonal(fit_matrix(s, 5600, XYZ_TO_709)))

    return fitted(fit([600.0, 38.0, 38.0, 460.0, 28.0], cost, [4.0, 2.0, 2.0, 4.0, 2.0], 12), rows)


def fit_older():
    """Older cameras: the four fixed gain rows and the fixed matrix at 3200 K, in least squares."""
    rows = {k: [float(v) for v in FIXED_C_GAIN[k][:3]] for k in KEYS_C}
    fixed_m = [float(v) for v in FIXED_C_MATRIX[3200]]

    def cost(p):
        if out_of_bounds(p):
            return float("inf")
        s = fitted(p, rows)
        err = 0.0
        for k, row in rows.items():
            g = gains(s, k, 2)
            err += math.log((g[0] / g[1]) / (row[0] / row[1])) ** 2
            err += math.log((g[2] / g[1]) / (row[2] / row[1])) ** 2
            err += 0.2 * math.log(slope(s, k) / float(FIXED_C_GAIN[k][3])) ** 2
        m = fit_matrix(s, 3200, XYZ_TO_709)
        err += 0.01 * sum((m[i][j] - fixed_m[3 * i + j]) ** 2 for i in range(3) for j in range(3))
        return err

    return fitted(fit([600.0, 38.0, 38.0, 460.0, 28.0], cost, [4.0, 2.0, 2.0, 4.0, 2.0], 12), rows)


def text(v):
    return repr(float(v))


def gain_rows(sensor, keys, tint_mode, fixed):
    out = []
    for k in keys:
        if k in fixed:
            out.append([str(k) + ".0"] + fixed[k])
        else:
            g = gains(sensor, k, tint_mode)
            out.append([str(k) + ".0"] + [text(v) for v in g] + [text(slope(sensor, k))])
    return out


def matrix_rows(sensor, keys, to_target, fixed):
    out = []
    for k in keys:
        if k in fixed:
            out.append([str(k) + ".0"] + fixed[k])
        else:
            m = fit_matrix(sensor, k, to_target)
            out.append([str(k) + ".0"] + [text(v) for row in m for v in row])
    return out


def describe(sensor):
    shape = "; ".join("%.2f %.2f %.2f" % c for c in sensor.shape)
    return shape + "; " + " ".join("%.4f" % a for a in sensor.amplitudes)


def emit(name, rows, width):
    lines = ["static constexpr double %s[][%d] = {" % (name, width)]
    for r in rows:
        lines.append("    {" + ", ".join(r) + "},")
    lines.append("    {" + ", ".join(["0.0"] * width) + "},  // end of rows")
    lines.append("};")
    return "\n".join(lines)


def main():
    elvon = fit_elvon()
    older = fit_older()
    to_wg = matmul(inverse(WG_TO_709), XYZ_TO_709)
    parts = [
        "// Generated by tools/colourdata/generate_colour_data.py; do not edit by hand.",
        "// Rows: {CCT in kelvin, red, green, blue gain, tint slope} and {CCT, 3x3 matrix row by row}.",
        "// Each list ends with a row whose CCT is 0.",
        "// Fitted sensors (peak nm, width below, width above; amplitudes red, green, blue):",
        "//   current camera " + describe(elvon),
        "//   older cameras  " + describe(older),
        "",
        "// Current camera: gains (green 1.0) and matrices to its wide gamut.",
        emit("kElvonGainRows", gain_rows(elvon, KEYS_A, 1, FIXED_A_GAIN), 5),
        emit("kElvonWideGamutMatrixRows", matrix_rows(elvon, KEYS_A, to_wg, {}), 10),
        "",
        "// Current camera, first processing version: matrices to ITU709.",
        emit("kElvonItu709MatrixRows", matrix_rows(elvon, KEYS_A, XYZ_TO_709, {}), 10),
        "",
        "// Older cameras: gains (smallest gain 1.0) and matrices to ITU709.",
        emit("kOlderGainRows", gain_rows(older, KEYS_C, 2, FIXED_C_GAIN), 5),
        emit("kOlderMatrixRows", matrix_rows(older, KEYS_C, XYZ_TO_709, FIXED_C_MATRIX), 10),
        "",
        "// Older cameras, widened colour-temperature range: the sensor model throughout (the fixed",
        "// rows of the narrow table lie a little off the model's locus and would fold it).",
        emit("kOlderWideGainRows", gain_rows(older, KEYS_D, 2, {}), 5),
        "",
    ]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "rawformat", "ColorDataTables.inc")
    with open(os.path.normpath(out), "w") as f:
        f.write("\n".join(parts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
