import { useEffect, useRef } from "preact/hooks";
import { win } from "./bridge/window";
import type { Note } from "./types";

/** Quiet time after the last change before the window is repainted afresh. */
export const SURFACE_REFRESH_DELAY_MS = 150;

let translucent = false;
let timer: ReturnType<typeof setTimeout> | undefined;

/**
 * WebKitGTK 2.50 without acceleration blends every update of a transparent
 * page over the previous frame: a see-through note keeps traces of a closed
 * panel or of a hover, and grows more opaque wherever it is repainted. Once a
 * change has settled the shell repaints the window from a clear surface.
 * Opaque notes do not need it.
 */
export function refreshSurfaceSoon(): void {
  if (!translucent) return;
  clearTimeout(timer);
  timer = setTimeout(() => {
    timer = undefined;
    win.refreshSurface().catch(() => undefined);
  }, SURFACE_REFRESH_DELAY_MS);
}

export function setTranslucent(value: boolean): void {
  translucent = value;
  if (!value) clearTimeout(timer);
}

/** Typing and the pointer leaving the window (hovers end) repaint parts of it. */
export function installSurfaceRefresh(): void {
  document.addEventListener("input", refreshSurfaceSoon, true);
  document.documentElement.addEventListener("mouseleave", refreshSurfaceSoon);
}

/**
 * For a note view: a closed panel, a toast gone or a re-drawn note leave
 * traces on a translucent window. The first drawing needs no refresh: the
 * window is still hidden then.
 */
export function useSurfaceRefresh(note: Note | null | undefined, ...drawnParts: unknown[]): void {
  useEffect(() => setTranslucent(!!note && !note.collapsed && note.opacity < 1), [note]);
  const drawn = useRef(false);
  useEffect(() => {
    if (!note) return;
    if (drawn.current) refreshSurfaceSoon();
    drawn.current = true;
  }, [note, ...drawnParts]);
}
