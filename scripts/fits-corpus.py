#!/usr/bin/python3
"""Builds a corpus of real FITS files from Debian packages that ship them and reports, file by
file, what velmora-info opens against what astropy reads.

usage: scripts/fits-corpus.py CACHE_DIR VELMORA_INFO [--render VELMORA_RENDER]
                              [--packages P1,P2,...] [--report FILE.tsv] [--jobs N]

CACHE_DIR keeps the downloaded .deb files (apt-get download) and their extracted trees (dpkg -x);
a second run reuses them. VELMORA_RENDER (default: velmora-render beside VELMORA_INFO) gives
velmora's min/max and zscale levels through --auto minmax|zscale --print-levels.

A FITS file is one whose content starts with "SIMPLE  =", or a gzip file (.gz/.fz names too) whose
content does; identical files are counted once. astropy's image is the first HDU with two or more
axes (the primary when it has pixels, else the first IMAGE or compressed-image extension), its
first plane for cubes; its values are physical (BSCALE/BZERO applied, BLANK and NaN left out).
velmora "opens" a file when velmora-info says "ok": true with a width and height above zero; it
"agrees" when those equal astropy's NAXIS1 × NAXIS2 (and its "hdu", when it reports one, astropy's),
its range (velmora-info's MinValue/MaxValue or the minmax levels) equals astropy's min/max, and its
zscale levels are within 1 % of the image's range of astropy's ZScaleInterval. Values of the integer path, stored values with BZERO,
count in either unit: as printed or with BZERO + BSCALE × value applied; the levels of images
read as physical values count as printed.
Run with /usr/bin/python3: it installs astropy and numpy from Debian when they are missing.
"""
import argparse
import concurrent.futures
import gzip
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import warnings

PACKAGES = ["python3-astropy", "python3-reproject", "python-drizzle-testdata", "eso-midas-testdata", "iraf-noao",
            "pdl", "python3-sunpy", "ftools-fv", "python3-ccdproc", "python3-photutils", "python3-aplpy",
            "python3-radio-beam", "python3-pyregion", "python3-spectral-cube", "python3-stsci.tools", "python3-regions",
            "python3-pyvo", "python3-gwcs", "python3-fitsio"]
FITS_START = b"SIMPLE  ="
GZIP_MAGIC = b"\x1f\x8b"
TIMEOUT_SECONDS = 120


# ---- the corpus: packages downloaded, extracted, searched ---------------------------------------

def fetch_packages(cache, packages):
    debs = os.path.join(cache, "debs")
    os.makedirs(debs, exist_ok=True)
    trees = []
    for package in packages:
        tree = os.path.join(cache, "trees", package)
        if not os.path.isdir(tree):
            have = [n for n in os.listdir(debs) if n.startswith(package + "_") and n.endswith(".deb")]
            if not have:
                result = subprocess.run(["apt-get", "download", package], cwd=debs, capture_output=True, text=True)
                if result.returncode != 0:
                    print("cannot download %s: %s" % (package, result.stderr.strip()), file=sys.stderr)
                    continue
                have = [n for n in os.listdir(debs) if n.startswith(package + "_") and n.endswith(".deb")]
            os.makedirs(tree + ".part", exist_ok=True)
            subprocess.run(["dpkg", "-x", os.path.join(debs, sorted(have)[-1]), tree + ".part"], check=True)
            os.rename(tree + ".part", tree)
        trees.append((package, tree))
    return trees


def starts_like_fits(path):
    try:
        with open(path, "rb") as f:
            head = f.read(len(FITS_START))
            if head == FITS_START:
                return True
            if head[:2] != GZIP_MAGIC:
                return False
        with gzip.open(path, "rb") as f:
            return f.read(len(FITS_START)) == FITS_START
    except (OSError, EOFError):
        return False


def find_fits_files(trees):
    """(package, path) of each distinct FITS file, the first package that ships it."""
    seen = set()
    found = []
    for package, tree in trees:
        for folder, _, names in os.walk(tree):
            for name in sorted(names):
                path = os.path.join(folder, name)
                if os.path.islink(path) or not os.path.isfile(path) or not starts_like_fits(path):
                    continue
                with open(path, "rb") as f:
                    digest = hashlib.sha1(f.read()).hexdigest()
                if digest not in seen:
                    seen.add(digest)
                    found.append((package, path))
    return found


# ---- astropy's side, in a child process: astropy itself can crash on a broken file ---------------

def first_image(hdul):
    from astropy.io import fits

    for index, hdu in enumerate(hdul):
        if not isinstance(hdu, (fits.PrimaryHDU, fits.ImageHDU, fits.CompImageHDU)):
            continue
        axes = [hdu.header.get("NAXIS%d" % i, 0) for i in range(1, hdu.header.get("NAXIS", 0) + 1)]
        if len(axes) >= 2 and all(n > 0 for n in axes):
            return index, hdu, axes
    return None


def physical_plane(hdu, path, index):
    """The first plane's physical values as float64, NaN where undefined (NaN or BLANK)."""
    import numpy as np
    from astropy.io import fits

    header = hdu.header
    if isinstance(hdu, fits.CompImageHDU) or header["BITPIX"] < 0 or "BLANK" not in header:
        data = np.asarray(hdu.data, dtype=np.float64)
    else:
        raw = np.asarray(fits.getdata(path, index, do_not_scale_image_data=True))
        data = raw.astype(np.float64) * float(header.get("BSCALE", 1.0)) + float(header.get("BZERO", 0.0))
        data[raw == header["BLANK"]] = np.nan
    return data.reshape(-1, data.shape[-2], data.shape[-1])[0]


def astropy_view(path):
    import numpy as np
    from astropy.io import fits
    from astropy.visualization import ZScaleInterval

    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            with fits.open(path, memmap=False) as hdul:
                found = first_image(hdul)
                if found is None:
                    return {"image": False, "hdus": len(hdul)}
                index, hdu, axes = found
                view = {"image": True, "hdu": index, "axes": axes, "bitpix": hdu.header["BITPIX"],
                        "integer": hdu.header["BITPIX"] > 0, "bscale": float(hdu.header.get("BSCALE", 1.0))}
                plane = physical_plane(hdu, path, index)
                defined = plane[np.isfinite(plane)]
                if defined.size:
                    low, high = ZScaleInterval().get_limits(plane)
                    view.update(min=float(defined.min()), max=float(defined.max()), zscale=[float(low), float(high)])
                return view
    except Exception as error:
        return {"image": False, "error": "%s: %s" % (type(error).__name__, str(error)[:200])}


def astropy_worker():
    for line in sys.stdin:
        print(json.dumps(astropy_view(line.rstrip("\n"))), flush=True)


def astropy_views(paths):
    """astropy_view of every path through one worker, started again past a file it dies on."""
    views = []
    while len(views) < len(paths):
        rest = paths[len(views):]
        worker = subprocess.run([sys.executable, os.path.abspath(__file__), "--astropy-worker"],
                                input="".join(p + "\n" for p in rest), capture_output=True, text=True)
        done = [json.loads(line) for line in worker.stdout.splitlines()]
        views.extend(done)
        if len(views) < len(paths):
            views.append({"image": False, "error": "astropy crashed (exit status %d)" % worker.returncode})
    return views


# ---- velmora's side ------------------------------------------------------------------------------

def run(command):
    try:
        return subprocess.run(command, capture_output=True, text=True, timeout=TIMEOUT_SECONDS, errors="replace")
    except subprocess.TimeoutExpired:
        return None


def velmora_levels(render, path, choice):
    with tempfile.TemporaryDirectory() as scratch:
        result = run([render, path, os.path.join(scratch, "out.png"), "--auto", choice, "--print-levels", "--no-metadata"])
    if result is None or result.returncode != 0:
        return None
    words = result.stdout.split()
    try:
        return [float(words[-2]), float(words[-1])]
    except (IndexError, ValueError):
        return None


def velmora_view(info, render, path):
    result = run([info, path])
    if result is None:
        return {"ok": False, "reason": "no answer in %d s" % TIMEOUT_SECONDS}
    if result.returncode < 0:
        return {"ok": False, "reason": "crashed (signal %d)" % -result.returncode}
    try:
        report = json.loads(result.stdout)
    except ValueError:
        return {"ok": False, "reason": "no JSON (exit status %d)" % result.returncode}
    view = {"ok": bool(report.get("ok")) and report.get("Width", 0) > 0 and report.get("Height", 0) > 0,
            "width": report.get("Width", 0), "height": report.get("Height", 0), "hdu": report.get("hdu"),
            "bzero": report.get("BZero") or 0.0, "bscale": report.get("BScale") or 1.0,
            "range": [report.get("MinValue"), report.get("MaxValue")],
            "reason": report.get("error", "" if report.get("ok") else "exit status %d" % result.returncode)}
    if report.get("ok") and not view["ok"]:
        view["reason"] = "opens as an empty %d x %d image" % (view["width"], view["height"])
    if view["ok"] and render:
        view["minmax"] = velmora_levels(render, path, "minmax")
        view["zscale"] = velmora_levels(render, path, "zscale")
    return view


# ---- comparison and report -----------------------------------------------------------------------

def in_either_unit(levels, expected, velmora, tolerance):
    """Whether the levels equal the expected ones within tolerance, as printed or as BZERO + BSCALE × level."""
    if levels is None or None in levels:
        return False
    for unit in (lambda v: v, lambda v: velmora["bzero"] + velmora["bscale"] * v):
        if all(abs(unit(v) - e) <= tolerance for v, e in zip(levels, expected)):
            return True
    return False


def compare(astropy, velmora):
    same_hdu = velmora.get("hdu") is None or velmora["hdu"] == astropy.get("hdu")
    same_size = (velmora["ok"] and astropy.get("image") and same_hdu
                 and [velmora["width"], velmora["height"]] == astropy["axes"][:2])
    result = {"same_size": bool(same_size), "minmax": False, "zscale": False}
    if not same_size or "min" not in astropy:
        return result
    span = astropy["max"] - astropy["min"]
    exact = 1e-6 * max(abs(astropy["min"]), abs(astropy["max"]), span)
    expected = [astropy["min"], astropy["max"]]
    result["minmax"] = any(in_either_unit(levels, expected, velmora, exact)
                           for levels in (velmora.get("minmax"), velmora["range"]))
    rounding = 0.5 * abs(astropy["bscale"]) if astropy["integer"] else 0.0
    result["zscale"] = in_either_unit(velmora.get("zscale"), astropy["zscale"], velmora,
                                      0.01 * span + rounding + exact)
    return result


def describe_astropy(view):
    if view.get("image"):
        return "HDU %d %s BITPIX %d" % (view["hdu"], "x".join(map(str, view["axes"])), view["bitpix"])
    return view.get("error", "no image (%d HDUs)" % view.get("hdus", 0))


def describe_velmora(view):
    if view["ok"]:
        hdu = "" if view.get("hdu") is None else " HDU %s" % view["hdu"]
        return "ok %dx%d%s" % (view["width"], view["height"], hdu)
    return "refused: %s" % view["reason"]


def main():
    if sys.argv[1:] == ["--astropy-worker"]:
        astropy_worker()
        return 0
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("cache")
    parser.add_argument("info")
    parser.add_argument("--render")
    parser.add_argument("--packages", default=",".join(PACKAGES))
    parser.add_argument("--report", help="also write the per-file table here (tab-separated)")
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()
    info = os.path.abspath(args.info)
    render = args.render or os.path.join(os.path.dirname(info), "velmora-render")
    if not os.access(render, os.X_OK):
        print("no velmora-render at %s: levels not compared" % render, file=sys.stderr)
        render = None

    subprocess.run([os.path.join(os.path.dirname(os.path.abspath(__file__)), "ensure-packages.sh"), "python3-astropy",
                    "python3-numpy"], check=True)
    files = find_fits_files(fetch_packages(os.path.abspath(args.cache), args.packages.split(",")))
    paths = [path for _, path in files]
    astropy = astropy_views(paths)
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        velmora = list(pool.map(lambda p: velmora_view(info, render, p), paths))

    rows = []
    refusals = {}
    totals = {"files": len(files), "images": 0, "opened": 0, "same_size": 0, "minmax": 0, "zscale": 0,
              "astropy_fails": 0, "velmora_opens_those": 0}
    for (package, path), a, v in zip(files, astropy, velmora):
        verdict = compare(a, v)
        if a.get("image"):
            totals["images"] += 1
            totals["opened"] += v["ok"]
            if not v["ok"]:
                refusals[v["reason"]] = refusals.get(v["reason"], 0) + 1
            totals["same_size"] += verdict["same_size"]
            totals["minmax"] += verdict["same_size"] and verdict["minmax"]
            totals["zscale"] += verdict["same_size"] and verdict["minmax"] and verdict["zscale"]
        elif "error" in a:
            totals["astropy_fails"] += 1
            totals["velmora_opens_those"] += v["ok"]
        rows.append([package, os.path.relpath(path, os.path.join(os.path.abspath(args.cache), "trees", package)),
                     describe_astropy(a), describe_velmora(v), "same size" if verdict["same_size"] else "-",
                     "min/max" if verdict["minmax"] else "-", "zscale" if verdict["zscale"] else "-"])
    table = "\n".join("\t".join(row) for row in rows)
    print(table)
    if args.report:
        with open(args.report, "w") as f:
            f.write("package\tfile\tastropy\tvelmora-info\tsize\tmin/max\tzscale\n" + table + "\n")
    images = max(1, totals["images"])
    print("\nFITS files: %(files)d, holding an image (astropy): %(images)d; astropy fails on %(astropy_fails)d "
          "(velmora opens %(velmora_opens_those)d of those)" % totals)
    print("velmora opens %d (%.0f %%), with astropy's size %d (%.0f %%); of those, min/max agree %d, "
          "min/max and zscale (1 %%) agree %d (%.0f %% of the images)"
          % (totals["opened"], 100.0 * totals["opened"] / images, totals["same_size"],
             100.0 * totals["same_size"] / images, totals["minmax"], totals["zscale"],
             100.0 * totals["zscale"] / images))
    for reason, count in sorted(refusals.items(), key=lambda item: -item[1]):
        print("  not opened, %d image files: %s" % (count, reason))
    return 0


if __name__ == "__main__":
    sys.exit(main())
