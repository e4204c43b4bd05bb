export interface PanelPosition {
  left: number;
  top: number;
}

/** Places a pop-up panel under its header button, kept inside the window. */
export function placePanel(button: { left: number; bottom: number }, innerWidth: number): PanelPosition {
  return {
    left: Math.max(8, Math.min(button.left - 120, innerWidth - 270)),
    top: button.bottom + 6,
  };
}
