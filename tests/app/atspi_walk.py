#!/usr/bin/python3
"""Starts the real binary under Xvfb with accessibility on, opens its three
windows (a conversation, Settings, Bots) and walks what a screen reader sees
over the AT-SPI bus: every control a person can reach needs a name and a role
that says what it is, and no name carries a raw mnemonic ampersand. Menus and
popups are opened as a user would, from the keyboard and with the mouse, and
every entry in them is held to the same rule.

The walk runs in the language LANGUAGE names (English or German): the File
menu's key and the names of the message rows follow it.

Given the desktop entry, the windows' WM_CLASS must be its StartupWMClass, by
which shells match windows to the launcher.

Usage: atspi_walk.py CONFABO_BINARY [DESKTOP_ENTRY]   (inside tests/common/run-isolated)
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
# What an entry of a menu or a picker's list may be.
ENTRY_ROLES = {pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM,
               pyatspi.ROLE_MENU, pyatspi.ROLE_LIST_ITEM}
# Roles that say nothing about what a control is.
VAGUE_ROLES = {pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_INVALID, pyatspi.ROLE_FILLER,
               pyatspi.ROLE_PANEL, pyatspi.ROLE_REDUNDANT_OBJECT}
DEADLINE = 60
# What the walk types and expects, by language: the key that opens the first
# menu (File), the message rows of the test conversation, the bots window's title.
LANGUAGES = {
    "en": {"file menu": "alt+f",
           "rows": ("User: Hello there", "Assistant: Hi, how can I help?",
                    "Error: API error: 429"),
           "bots": "Bots", "key field": "OpenRouter API Key"},
    "de": {"file menu": "alt+d",
           "rows": ("Benutzer: Hello there", "Assistent: Hi, how can I help?",
                    "Fehler: API error: 429"),
           "bots": "Bots", "key field": "OpenRouter-API-Schlüssel"},
}


def language():
    first = os.environ.get("LANGUAGE", "").split(":")[0].split("_")[0]
    return LANGUAGES.get(first, LANGUAGES["en"])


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
        if not name.strip():
            faults.append(f"no name: {here}")
        if role in VAGUE_ROLES:
            faults.append(f"no role: {here}")
    for child in node:
        if child is not None:
            walk(child, here, faults)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:  # gone while looking
        return False


def open_popups(frame):
    return [node for node in descendants(frame)
            if node.getRole() == pyatspi.ROLE_POPUP_MENU and showing(node)]


def center(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return str(box.x + box.width // 2), str(box.y + box.height // 2)


def check_entries(popup, what, faults):
    """The entries of an open popup: whatever takes the keyboard is a named item.
    Separators and the scroll indicator are not entries."""
    entries = [node for node in popup if node is not None and not exempt(node, node.getRole())
               and (node.getRole() in ENTRY_ROLES
                    or node.getState().contains(pyatspi.STATE_FOCUSABLE))]
    if not entries:
        faults.append(f"{what}: opened without entries")
    for entry in entries:
        name = entry.name or ""
        here = f"{what}/{entry.getRoleName()}[{name}]"
        if not name.strip():
            faults.append(f"no name: {here}")
        if "&" in name.replace("&&", ""):
            faults.append(f"raw mnemonic in the name: {here}")
        if entry.getRole() not in ENTRY_ROLES:
            faults.append(f"not a menu entry: {here}")
    return [entry.name for entry in entries]


def close_popups(frame, what, faults):
    xdotool("key", "Escape")
    if wait_until(lambda: not open_popups(frame)) is None:
        faults.append(f"{what}: Escape left it open")


def wait_until(probe, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = probe()
        if found:
            return found
        time.sleep(0.1)
    return None


def check_menu_bar(frame, window, faults):
    """Opens each menu of the window's bar from the keyboard (the File menu's
    key, Alt+F in English, then Right to the next) and checks its titles and
    entries."""
    title = frame.name
    bars = [node for node in descendants(frame) if node.getRole() == pyatspi.ROLE_MENU_BAR]
    if not bars:
        faults.append(f"{title}: no menu bar")
        return
    menus = [node for node in bars[0] if node is not None]
    for menu in menus:
        if not (menu.name or "").strip() or "&" in menu.name:
            faults.append(f"{title}: menu title '{menu.name}' without a plain name")
        # Qt 6.4 gives a title the role of the bar it sits in and no way to set
        # another (a control's role comes from C++ alone); a reader takes the
        # bar's children for its menus.
        if menu.getRole() not in (pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU_BAR):
            faults.append(f"{title}: menu title '{menu.name}' has role {menu.getRoleName()}")
    xdotool("windowfocus", "--sync", window)
    xdotool("key", language()["file menu"])
    before = None
    for index, menu in enumerate(menus):
        if index:
            xdotool("key", "Right")
        # The next menu is open once the one shown holds other entries.
        popup = wait_until(lambda: [p for p in open_popups(frame)
                                    if [e.name for e in p] != before])
        if popup is None:
            faults.append(f"{title}: menu '{menu.name}' did not open")
            break
        before = [e.name for e in popup[0]]
        entries = check_entries(popup[0], f"{title}/menu[{menu.name}]", faults)
        print(f"{title}: {menu.name}: {', '.join(entries)}")
    close_popups(frame, f"{title}: the menus", faults)


def check_popup(frame, control, button, what, faults):
    """Opens a popup the way a user does, by clicking its control, and checks it."""
    xdotool("mousemove", *center(control), "click", button)
    popup = wait_until(lambda: open_popups(frame) or [
        node for node in descendants(frame)
        if node.getRole() == pyatspi.ROLE_DIALOG and showing(node)])
    if popup is None:
        faults.append(f"{what}: did not open")
        return
    entries = check_entries(popup[0], what, faults)
    print(f"{what}: {', '.join(entries)}")
    xdotool("key", "Escape")
    if wait_until(lambda: not showing(popup[0])) is None:
        faults.append(f"{what}: Escape left it open")


def x_window(pid, title):
    return xdotool("search", "--all", "--onlyvisible", "--pid", str(pid),
                   "--name", f"^{title}$").splitlines()[0]


def startup_wm_class(desktop_entry):
    with open(desktop_entry, encoding="utf-8") as entry:
        for line in entry:
            if line.startswith("StartupWMClass="):
                return line.strip().split("=", 1)[1]
    return None


def check_wm_class(pid, desktop_entry, faults):
    wanted = startup_wm_class(desktop_entry)
    if wanted is None:
        faults.append("the desktop entry names no StartupWMClass")
        return
    found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                            "--class", f"^{wanted}$"], capture_output=True, text=True)
    if not found.stdout.strip():
        faults.append(f"no window of class '{wanted}', the desktop entry's StartupWMClass")


def role_nodes(frame, role):
    return [node for node in descendants(frame) if node.getRole() == role]


def check_popups(pid, conversation, bots, faults):
    """The menu bars of the two windows that have one, the bot picker's list and
    the context menus of a message and of a bot."""
    for frame in (conversation, bots):
        check_menu_bar(frame, x_window(pid, frame.name), faults)
    # No window manager here: the window the mouse is meant for comes to the top.
    xdotool("windowraise", x_window(pid, conversation.name))
    picker = role_nodes(conversation, pyatspi.ROLE_COMBO_BOX)
    rows = role_nodes(conversation, pyatspi.ROLE_LIST_ITEM)
    if not picker or not rows:
        faults.append("no bot picker or no message rows")
        return
    check_popup(conversation, picker[0], "1", "the bot picker's list", faults)
    check_popup(conversation, rows[0], "3", "a message's context menu", faults)
    xdotool("windowraise", x_window(pid, bots.name))
    listed = role_nodes(bots, pyatspi.ROLE_LIST_ITEM)
    if listed:
        check_popup(bots, listed[0], "3", "a bot's context menu", faults)
    else:
        faults.append("no bots listed")


def readable_texts(node):
    """All a screen reader can read off a node: its name, description, text and value."""
    texts = [node.name or "", node.description or ""]
    try:
        text = node.queryText()
        texts.append(text.getText(0, -1))
        texts.extend(text.getTextAtOffset(0, boundary)[0] for boundary in
                     (pyatspi.TEXT_BOUNDARY_CHAR, pyatspi.TEXT_BOUNDARY_WORD_START,
                      pyatspi.TEXT_BOUNDARY_LINE_START))
    except NotImplementedError:
        pass
    try:
        texts.append(str(node.queryValue().currentValue))
    except NotImplementedError:
        pass
    return texts


def check_key_field(pid, settings, faults):
    """The API key field is a named password text, and a key typed into it is
    not read back over the bus: only its masks, or nothing."""
    name = language()["key field"]
    fields = [node for node in descendants(settings) if node.name == name and node.getRole() in
              (pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)]
    if len(fields) != 1:
        faults.append(f"no single field named '{name}' in the settings window")
        return
    field = fields[0]
    if field.getRole() != pyatspi.ROLE_PASSWORD_TEXT:
        faults.append(f"the key field is a {field.getRoleName()}, not a password text")
    key = "sk-or-v1-Secret42"
    xdotool("windowfocus", "--sync", x_window(pid, settings.name))
    field.queryComponent().grabFocus()
    wait_for("the key field's focus", lambda: field.getState().contains(pyatspi.STATE_FOCUSED))
    xdotool("type", "--delay", "20", key)
    wait_for("the typed key", lambda: field.queryText().characterCount == len(key))
    for text in readable_texts(field):
        if any(part in text for part in (key, "Secret", "sk-or")):
            faults.append(f"the key field reads out its key: {readable_texts(field)}")
    if name not in readable_texts(field)[0]:
        faults.append("the key field lost its name once typed into")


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
        if len(sys.argv) > 2:
            check_wm_class(app_process.pid, sys.argv[2], faults)
        names = []
        for frame in frames(app):
            names.append(frame.name)
            walk(frame, "", faults)
        print("windows:", ", ".join(names))
        rows = [node.name for frame in frames(app) for node in descendants(frame)
                if node.getRole() == pyatspi.ROLE_LIST_ITEM]
        for row in language()["rows"]:
            if row not in rows:
                faults.append(f"no message row '{row}' among {rows}")
        if len(frames(app)) < 3:
            faults.append("fewer than three windows")

        by_title = {frame.name: frame for frame in frames(app)}
        conversation_frame = by_title.get(os.path.basename(conversation))
        bots_frame = by_title.get(language()["bots"])
        if conversation_frame is None or bots_frame is None:
            faults.append(f"no conversation or bots window among {list(by_title)}")
        else:
            check_popups(app_process.pid, conversation_frame, bots_frame, faults)
        others = [frame for title, frame in by_title.items()
                  if frame not in (conversation_frame, bots_frame)]
        if len(others) == 1:
            check_key_field(app_process.pid, others[0], faults)
        else:
            faults.append(f"no single settings window among {list(by_title)}")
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
