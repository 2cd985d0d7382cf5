"""The virtual desktop the end-to-end walk runs on.

A private X display (Xvfb, its framebuffer kept in a file for screenshots), a
private D-Bus session with the accessibility bus, and the program started from
a fresh copy of its folder. Every process started here is ended by its id.
"""

import os
import select
import shutil
import signal
import struct
import subprocess
import time
import zlib


class SetupError(Exception):
    pass


def end_process(proc, grace=3.0):
    """Ends a process this module started: politely, then by force."""
    if proc is None or proc.poll() is not None:
        return
    try:
        proc.terminate()
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(timeout=grace)
    except ProcessLookupError:
        pass


def end_process_group(proc, grace=3.0):
    """Ends a process started in a session of its own and whatever it started there."""
    if proc is None:
        return
    for sig in (signal.SIGTERM, signal.SIGKILL):
        if proc.poll() is not None:
            break
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            break
        try:
            proc.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            continue
    # Children left in the group after the leader ended.
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def start_xvfb(fbdir, width=1280, height=1024):
    """Starts Xvfb on a free display; returns (process, display name)."""
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
         "-screen", "0", f"{width}x{height}x24", "-fbdir", fbdir],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 15
    try:
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or proc.poll() is not None:
                raise SetupError("Xvfb did not report its display: " +
                                 (proc.stderr.read().decode(errors="replace") if proc.poll() is not None else ""))
            ready, _, _ = select.select([read_end], [], [], left)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise SetupError("Xvfb closed its display pipe")
                number += chunk
    except BaseException:
        end_process(proc)
        raise
    finally:
        os.close(read_end)
    return proc, ":" + number.decode().strip()


def copy_program_folder(program, target):
    """A fresh program folder: the program and the files shipped beside it
    (sample script, help texts), without databases, settings or other binaries."""
    source = os.path.dirname(os.path.abspath(program))
    os.makedirs(target)
    name = os.path.basename(program)
    try:
        os.link(program, os.path.join(target, name))
    except OSError:
        shutil.copy2(program, os.path.join(target, name))
    for entry in os.listdir(source):
        if entry.endswith((".sql", ".txt")):
            shutil.copy2(os.path.join(source, entry), os.path.join(target, entry))
    return os.path.join(target, name)


def screenshot(fbdir, png_path):
    """Writes the virtual screen (Xvfb's XWD framebuffer file) as a PNG."""
    with open(os.path.join(fbdir, "Xvfb_screen0"), "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if bits_per_pixel != 32:
        raise SetupError(f"unexpected framebuffer format: {bits_per_pixel} bits per pixel")
    offset = header_size + ncolors * 12
    red, green, blue = (2, 1, 0) if byte_order == 0 else (1, 2, 3)
    raw = bytearray()
    for y in range(height):
        line = data[offset + y * bytes_per_line:offset + y * bytes_per_line + width * 4]
        row = bytearray(width * 3)
        row[0::3] = line[red::4]
        row[1::3] = line[green::4]
        row[2::3] = line[blue::4]
        raw += b"\x00" + row

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(png_path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 6)))
        f.write(chunk(b"IEND", b""))
