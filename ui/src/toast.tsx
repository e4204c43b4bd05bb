import { useCallback, useEffect, useRef, useState } from "preact/hooks";

export type ToastKind = "err" | "ok";
export interface ToastState {
  text: string;
  kind: ToastKind;
  serial: number;
}
export type ShowToast = (text: string, kind?: ToastKind) => void;

/** One toast per view; a newer one replaces the older at once and gets the full delay. */
export function useToast(hideAfterMs: number): [ToastState | null, ShowToast] {
  const [toast, setToast] = useState<ToastState | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const serial = useRef(0);
  const show = useCallback<ShowToast>((text, kind = "err") => {
    clearTimeout(timer.current);
    setToast({ text, kind, serial: ++serial.current });
    timer.current = setTimeout(() => setToast(null), hideAfterMs);
  }, [hideAfterMs]);
  useEffect(() => () => clearTimeout(timer.current), []);
  return [toast, show];
}

export function Toast({ toast }: { toast: ToastState | null }) {
  if (!toast) return null;
  // Keyed by serial so that a replacing toast plays its entrance again.
  return (
    <div key={toast.serial} class={`toast ${toast.kind}`} role="status">
      {toast.text}
    </div>
  );
}
