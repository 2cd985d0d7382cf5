#!/usr/bin/python3
"""The end-to-end walk: drives the program, as built, through the accessibility
tree on a virtual display, the way a screen reader user would.

    /usr/bin/python3 tests/e2e/walk.py --program build-asan/bin/veld_o --out build-asan/e2e

Exit status 0 when every step passed, 1 when one failed (the step, what was
expected and what was seen are printed; a screenshot and the tree of the
screens on view are saved in --out), 77 when the machine lacks what the walk
needs (bash scripts/deps.sh installs it); under CI (the environment variable
CI set) a lack is a failure, 1, naming what is missing. Screenshots of the
screens a person checks by eye (data browser, table designer, alteration, bulk
output, import) are saved in --out/screens at the virtual screen's 1024x768.

VELD_E2E_ATSPI_MODULE names the module looked for in place of pyatspi (a name
that does not exist shows how a machine without it is reported).
"""

import argparse
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, HERE)

import desktop  # noqa: E402

SKIP = 77


def under_ci():
    return os.environ.get("CI", "").strip().lower() not in ("", "false")


def missing_tools():
    missing = []
    atspi = os.environ.get("VELD_E2E_ATSPI_MODULE", "pyatspi")
    if importlib.util.find_spec(atspi) is None:
        missing.append(f"{atspi} for {sys.executable} (python3-pyatspi)")
    for tool, package in (("Xvfb", "xvfb"), ("dbus-run-session", "dbus")):
        if shutil.which(tool) is None:
            missing.append(f"{tool} ({package})")
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        missing.append("/usr/libexec/at-spi-bus-launcher (at-spi2-core)")
    return missing


def outer(args):
    missing = missing_tools()
    if missing:
        reason = "the end-to-end walk needs " + ", ".join(missing) + "; bash scripts/deps.sh installs them"
        if under_ci():
            print("FAIL: CI is set and " + reason)
            return 1
        print("SKIP: " + reason)
        return SKIP
    if not os.access(args.program, os.X_OK):
        print(f"FAIL: no program at {args.program}")
        return 1
    os.makedirs(args.out, exist_ok=True)
    for old in ("failure.png", "program.log"):
        if os.path.exists(os.path.join(args.out, old)):
            os.remove(os.path.join(args.out, old))
    for folder in ("trees", "screens"):
        shutil.rmtree(os.path.join(args.out, folder), ignore_errors=True)

    run = tempfile.mkdtemp(prefix="veld-e2e-")
    xvfb = inner_proc = None
    try:
        for sub in ("home", "xdg", "tmp", "fb"):
            os.makedirs(os.path.join(run, sub), mode=0o700)
        program = desktop.copy_program_folder(args.program, os.path.join(run, "program"))
        # The screen of a small laptop: what the screenshots show is what such a user sees.
        xvfb, display = desktop.start_xvfb(os.path.join(run, "fb"), 1024, 768)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env.update(DISPLAY=display, HOME=os.path.join(run, "home"), XDG_RUNTIME_DIR=os.path.join(run, "xdg"),
                   TMPDIR=os.path.join(run, "tmp"), LANG="C.UTF-8")
        inner_proc = subprocess.Popen(
            ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--inner",
             "--program", program, "--out", os.path.abspath(args.out), "--fbdir", os.path.join(run, "fb")]
            + (["--explore", args.explore] if args.explore else []),
            env=env, start_new_session=True)
        try:
            return inner_proc.wait(timeout=args.timeout)
        except subprocess.TimeoutExpired:
            print(f"FAIL: the walk did not end within {args.timeout} s")
            try:
                desktop.screenshot(os.path.join(run, "fb"), os.path.join(args.out, "failure.png"))
                print(f"  screenshot: {os.path.join(args.out, 'failure.png')}")
            except Exception as e:
                print(f"  no screenshot: {e}")
            return 1
    except desktop.SetupError as e:
        print(f"FAIL: {e}")
        return 1
    finally:
        desktop.end_process_group(inner_proc)
        desktop.end_process(xvfb)
        shutil.rmtree(run, ignore_errors=True)


def wait_for_bus_name(bus_name, timeout=15.0):
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "NameHasOwner", GLib.Variant("(s)", (bus_name,)), None, 0, 2000, None)
        if reply.unpack()[0]:
            return
        time.sleep(0.05)
    raise desktop.SetupError(f"{bus_name} did not appear on the session bus")


def inner(args):
    launcher = program = None
    log_path = os.path.join(args.out, "program.log")
    try:
        launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for_bus_name("org.a11y.Bus")
        import steps
        import tree
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   ASAN_OPTIONS="detect_leaks=0")
        with open(log_path, "wb") as log:
            program = subprocess.Popen([args.program], cwd=os.path.dirname(args.program), env=env,
                                       stdout=log, stderr=subprocess.STDOUT)
        walk = steps.Walk(program, args.out, os.path.dirname(args.program),
                          lambda path: desktop.screenshot(args.fbdir, path))
        try:
            if args.explore:
                walk.connect()
                exec(compile(open(args.explore).read(), args.explore, "exec"), {"w": walk, "tree": tree})
                return 0
            return walk.run()
        except tree.Failure:
            return 1
    except desktop.SetupError as e:
        print(f"FAIL: {e}")
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    finally:
        desktop.end_process(program)
        desktop.end_process(launcher)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True, help="the program as built (veld_o)")
    parser.add_argument("--out", required=True, help="folder for the screenshot, tree dumps and program output")
    parser.add_argument("--timeout", type=float, default=110.0, help="seconds the whole walk may take")
    parser.add_argument("--explore", help=argparse.SUPPRESS)  # a script run in place of the walk
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--fbdir", help=argparse.SUPPRESS)
    args = parser.parse_args()
    sys.stdout.reconfigure(line_buffering=True)
    return inner(args) if args.inner else outer(args)


if __name__ == "__main__":
    sys.exit(main())
