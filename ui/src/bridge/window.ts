import { post } from "./native";

function windowOp(op: string, value?: boolean): Promise<unknown> {
  return post("quillpadWindow", value === undefined ? { op } : { op, value });
}

// The shell answers the text "true" or "false"; tolerate a JSON-quoted or boolean answer too.
const answersTrue = async (op: string) => String(await windowOp(op)).replace(/"/g, "") === "true";

export const win = {
  show: () => windowOp("show"),
  hide: () => windowOp("hide"),
  close: () => windowOp("close"),
  destroy: () => windowOp("destroy"),
  setFocus: () => windowOp("setFocus"),
  setAlwaysOnTop: (onTop: boolean) => windowOp("setAlwaysOnTop", onTop),
  startDrag: () => windowOp("startDrag"),
  isComposited: () => answersTrue("isComposited"),
  pointerInside: () => answersTrue("pointerInside"),
};

/** Asks the shell to open an http or https address in the default browser. */
export function openWebAddress(url: string): Promise<unknown> {
  return post("quillpadWindow", { op: "openUrl", value: url });
}

/** Attribute that marks an element as a handle that moves the window. */
export const DRAG_REGION = "data-drag-region";

const CONTROLS = "button, input, textarea, select, a, label, [contenteditable], [data-no-drag]";

export function isDragPress(target: Element | null, button: number): boolean {
  if (button !== 0 || !target) return false;
  const region = target.closest(`[${DRAG_REGION}]`);
  if (!region) return false;
  const control = target.closest(CONTROLS);
  return !control || !region.contains(control);
}

export function installDragRegions(): void {
  document.addEventListener("mousedown", (event) => {
    if (!isDragPress(event.target as Element | null, event.button)) return;
    event.preventDefault();
    win.startDrag().catch(() => undefined);
  });
}
