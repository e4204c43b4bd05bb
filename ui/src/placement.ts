export interface PanelPosition {
  left: number;
  top: number;
}

/** Room kept between a panel and the window's edges. */
export const PANEL_MARGIN = 8;

/** A panel's width in a window: its own, or the window's less the margins when that is narrower. */
export function panelWidth(ownWidth: number, innerWidth: number): number {
  return Math.min(ownWidth, innerWidth - 2 * PANEL_MARGIN);
}

/** Places a pop-up panel of `width` under its header button, kept inside the window. */
export function placePanel(button: { left: number; bottom: number }, innerWidth: number, width = 0): PanelPosition {
  return {
    left: Math.max(PANEL_MARGIN, Math.min(button.left - 120, innerWidth - 270, innerWidth - width - PANEL_MARGIN)),
    top: button.bottom + 6,
  };
}
