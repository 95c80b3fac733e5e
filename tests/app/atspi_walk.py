#!/usr/bin/python3
"""Starts the real binary under Xvfb with accessibility on, opens its three
windows (a conversation, Settings, Bots) and walks what a screen reader sees
over the AT-SPI bus: every control a person can reach needs a name and a role
that says what it is, and no name carries a raw mnemonic ampersand. Qt 6.4
never names a password field over AT-SPI; its description stands in.

Usage: atspi_walk.py CONFABO_BINARY   (inside tests/common/run-isolated)
"""
import os
import subprocess
import sys
import time

import pyatspi

# Roles that a person operates; a node with one of these, or a focusable node,
# is a control.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_TEXT, pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_LINK,
}
# Roles that say nothing about what a control is.
VAGUE_ROLES = {pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_INVALID, pyatspi.ROLE_FILLER,
               pyatspi.ROLE_PANEL, pyatspi.ROLE_REDUNDANT_OBJECT}
DEADLINE = 60


def wait_for(what, probe, seconds=DEADLINE):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = probe()
        if found:
            return found
        time.sleep(0.2)
    sys.exit(f"timed out waiting for {what}")


def start_xvfb():
    # Xvfb picks a free display and writes its number, ending in a newline.
    for _ in range(3):
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                                 "1280x1024x24", "-nolisten", "tcp", "-noreset"], pass_fds=(write,))
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        if number.strip():
            return xvfb, ":" + number.decode().strip()
        xvfb.wait()
    sys.exit("Xvfb did not start")


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name.lower() == "confabo":
            return app
    return None


def frames(app):
    return [child for child in app if child is not None and child.getRole() == pyatspi.ROLE_FRAME]


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], check=True, capture_output=True,
                          text=True).stdout.strip()


def exempt(node, role):
    """Parts a screen reader reads as part of something else."""
    # Scroll bars are worked with the pointer and announced by role and value.
    if role == pyatspi.ROLE_SCROLL_BAR:
        return True
    # A combo box's display of its current value is read with the combo box.
    parent = node.parent
    return role == pyatspi.ROLE_TEXT and parent is not None and \
        parent.getRole() == pyatspi.ROLE_COMBO_BOX and bool(parent.name)


def descendants(node):
    for child in node:
        if child is not None:
            yield child
            yield from descendants(child)


def walk(node, path, faults):
    try:
        role = node.getRole()
        states = node.getState()
        name = node.name or ""
    except Exception:  # a node gone while walking (a row recycled): nothing to check
        return
    here = f"{path}/{node.getRoleName()}"
    if name:
        here += f"[{name}]"
    reachable = states.contains(pyatspi.STATE_SHOWING) or states.contains(pyatspi.STATE_VISIBLE)
    control = role in CONTROL_ROLES or states.contains(pyatspi.STATE_FOCUSABLE)
    if os.environ.get("CONFABO_ATSPI_DUMP"):
        print(here, "focusable" if states.contains(pyatspi.STATE_FOCUSABLE) else "")
    if "&" in name.replace("&&", ""):
        faults.append(f"raw mnemonic in the name: {here}")
    if reachable and control and not exempt(node, role):
        if not name.strip() and not (role == pyatspi.ROLE_PASSWORD_TEXT and node.description):
            faults.append(f"no name: {here}")
        if role in VAGUE_ROLES:
            faults.append(f"no role: {here}")
    for child in node:
        if child is not None:
            walk(child, here, faults)


def main():
    binary = sys.argv[1]
    xvfb, display = start_xvfb()
    os.environ["DISPLAY"] = display
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    env.pop("WAYLAND_DISPLAY", None)
    # A conversation with a message of each role, so that its rows are walked too.
    conversation = os.path.join(os.environ.get("HOME", "/tmp"), "roles.confabo")
    with open(conversation, "w", encoding="utf-8") as out:
        out.write("User: Hello there\n\nAssistant: Hi, how can I help?\n\nError: API error: 429")
    app_process = subprocess.Popen([binary, conversation], env=env)
    try:
        app = wait_for("Confabo on the accessibility bus", application)
        wait_for("the conversation window", lambda: frames(app))
        window = xdotool("search", "--sync", "--onlyvisible", "--pid", str(app_process.pid))
        window = window.splitlines()[0]
        xdotool("windowfocus", "--sync", window)
        xdotool("key", "ctrl+comma")
        wait_for("the settings window", lambda: len(frames(app)) >= 2)
        xdotool("windowfocus", "--sync", window)
        xdotool("key", "ctrl+b")
        wait_for("the bots window", lambda: len(frames(app)) >= 3)
        time.sleep(1)  # let the windows lay out their rows

        faults = []
        names = []
        for frame in frames(app):
            names.append(frame.name)
            walk(frame, "", faults)
        print("windows:", ", ".join(names))
        rows = [node.name for frame in frames(app) for node in descendants(frame)
                if node.getRole() == pyatspi.ROLE_LIST_ITEM]
        for row in ("User: Hello there", "Assistant: Hi, how can I help?", "Error: API error: 429"):
            if row not in rows:
                faults.append(f"no message row '{row}' among {rows}")
        if len(frames(app)) < 3:
            faults.append("fewer than three windows")
        for fault in faults:
            print(fault)
        return 1 if faults else 0
    finally:
        for process in (app_process, bus, xvfb):
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()


if __name__ == "__main__":
    sys.exit(main())
