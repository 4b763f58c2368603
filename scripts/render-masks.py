#!/usr/bin/env python3
# Renders the desktop framework's grey icon masks (dark = opaque), its few plain pictures and their
# resource list into QTgui/src/framework/utils/images/. Not the graph library's icons: render-icons.py.
# Usage: scripts/render-masks.py   (rewrites QTgui/src/framework/utils/images/)
import importlib.util, os

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("render_icons", os.path.join(HERE, "render-icons.py"))
ri = importlib.util.module_from_spec(spec)
spec.loader.exec_module(ri)
OUT = os.path.join(HERE, "..", "QTgui", "src", "framework", "utils", "images")

# Masks of the shared icon set, the code-model icons and the flat mode icons (resource path -> file).
QTC_MASKS = """arrowdown arrowup bookmark boundingrect clean_pane_small splitbutton_closebottom
 splitbutton_closeleft splitbutton_closeright splitbutton_closetop close collapse editcopy editcut
 editclear expand eye_closed eye_open filtericon fittoview home linkicon locked minus fileopen pan
 editpaste plus redo reload_gray reset filesave snapshot splitbutton_horizontal splitbutton_vertical
 leftsidebaricon rightsidebaricon extension undo unlocked zoom magnifier filenew broken project
 codemodelerror codemodelwarning compile_error_taskbar notloaded ok error info warning
 interrupt_small run_small stop_small next prev warningfill iconoverlay_add_background
 iconoverlay_add iconoverlay_error_background iconoverlay_error iconoverlay_warning_background
 iconoverlay_warning replace_a replace_b zoomin_overlay zoomout_overlay""".split()
CODEMODEL = """classrelationbackground classrelation classparent classmemberfunction classmembervariable
 enum member keyword macro""".split()
MODE_MASKS = {"mode_edit_mask": "pen", "mode_debug_mask": "debug", "mode_help_mask": "help"}
# Finished pictures: drawn as they are.
PLAIN = {"qtc/darkclose": "close", "qtc/mode/mode_edit": "pen", "qtc/mode/mode_debug": "debug",
         "qtc/mode/mode_help": "help", "Desktop": "dock"}
EMPTY = ["qtc/empty14", "qtc/empty16"]
FRAMES = {"qtc/inputfield": (255, 255, 255, 255), "qtc/inputfield_disabled": (236, 236, 236, 255)}

def mask(name):
    shapes = ri.glyph(name)
    rows = []
    for py in range(ri.SIZE):
        row = []
        for px in range(ri.SIZE):
            hits = sum(any(s(px + (i + 0.5) / ri.SAMPLES, py + (j + 0.5) / ri.SAMPLES) for s in shapes)
                       for i in range(ri.SAMPLES) for j in range(ri.SAMPLES))
            g = 255 - round(255 * hits / ri.SAMPLES ** 2)
            row.append((g, g, g, 255))
        rows.append(row)
    return ri.png(rows)

def field(fill):
    edge = (150, 150, 150, 255)
    return ri.png([[edge if x in (0, ri.SIZE - 1) or y in (0, ri.SIZE - 1) else fill
                    for x in range(ri.SIZE)] for y in range(ri.SIZE)])

def write(rel, data, files):
    path = os.path.join(OUT, rel + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    files.append(rel + ".png")

def main():
    files = []
    for n in QTC_MASKS:
        write("qtc/" + n, mask(n), files)
    for n, look in MODE_MASKS.items():
        write("qtc/mode/" + n, mask(look), files)
    for n in CODEMODEL:
        write("codemodel/" + n, mask(n), files)
    write("find/expand", mask("expand_down"), files)
    for rel, look in PLAIN.items():
        write(rel, ri.render(look), files)
    for rel in EMPTY:
        write(rel, ri.png([[(0, 0, 0, 0)] * ri.SIZE] * ri.SIZE), files)
    for rel, fill in FRAMES.items():
        write(rel, field(fill), files)
    groups = {"/utils/images": [f for f in files if not f.startswith(("codemodel/", "find/"))],
              "/images": [f for f in files if f.startswith("codemodel/")],
              "/find/images": [f for f in files if f.startswith("find/")]}
    with open(os.path.join(OUT, "utils.qrc"), "w") as f:
        f.write('<!DOCTYPE RCC>\n<!-- Written by scripts/render-masks.py. -->\n<RCC version="1.0">\n')
        for prefix, names in groups.items():
            f.write(f'<qresource prefix="{prefix}">\n')
            for name in sorted(names):
                alias = name.split("/", 1)[1] if prefix == "/find/images" else name
                f.write(f'  <file alias="{alias}">{name}</file>\n')
            f.write("</qresource>\n")
        f.write("</RCC>\n")
    print(f"render-masks: {len(files)} images")

if __name__ == "__main__":
    main()
