import { useEffect, useRef, useState } from "preact/hooks";

/** Rows drawn beyond each end of the visible part, so that scrolling shows no gap. */
const OVERSCAN_ROWS = 6;

export interface RowWindow {
  box: preact.RefObject<HTMLDivElement | null>;
  /** First row to draw. */
  first: number;
  /** One past the last row to draw. */
  last: number;
  onScroll(event: Event): void;
}

/**
 * For a scrolled box of `count` rows of one height: which rows lie in view,
 * plus a few either side. The box's height is followed as the window resizes.
 */
export function useRowWindow(count: number, rowHeight: number): RowWindow {
  const box = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [height, setHeight] = useState(640);
  useEffect(() => {
    const element = box.current;
    if (!element) return;
    const measure = () => setHeight(element.clientHeight);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - OVERSCAN_ROWS);
  const last = Math.min(count, Math.ceil((scrollTop + height) / rowHeight) + OVERSCAN_ROWS);
  const onScroll = (event: Event) => setScrollTop((event.currentTarget as HTMLElement).scrollTop);
  return { box, first, last, onScroll };
}
