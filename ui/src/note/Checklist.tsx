import { useLayoutEffect, useRef, useState } from "preact/hooks";
import type { ChecklistItem } from "../checklist";
import { useRowWindow } from "../rowWindow";
import type { NoteActions } from "./model";

/** From this many items on only the rows in view are drawn: ten thousand rows per key are too slow. */
export const WINDOWED_FROM = 200;

interface ChecklistProps {
  items: ChecklistItem[];
  fontSize: number;
  readonly: boolean;
  actions: NoteActions;
}

function replaceAt(items: ChecklistItem[], index: number, change: Partial<ChecklistItem>): ChecklistItem[] {
  return items.map((item, i) => (i === index ? { ...item, ...change } : item));
}

/** A row's height before one has been measured: the text line plus the row's padding. */
const estimatedRowHeight = (fontSize: number) => Math.max(21, Math.ceil(fontSize * 1.65)) + 4;

interface RowProps {
  item: ChecklistItem;
  index: number;
  props: ChecklistProps;
  onKeyDown(event: KeyboardEvent, index: number): void;
  top?: number;
}

function Row({ item, index, props, onKeyDown, top }: RowProps) {
  const { items, fontSize, readonly, actions } = props;
  return (
    <div class={`check-row${item.done ? " done" : ""}`} data-index={index}
      style={top === undefined ? undefined : { position: "absolute", top: `${top}px`, left: 0, right: 0 }}>
      <input
        type="checkbox"
        class="check-box"
        checked={item.done}
        disabled={readonly}
        onChange={(event) => actions.editItems(replaceAt(items, index, { done: event.currentTarget.checked }))}
      />
      <input
        type="text"
        class="check-text"
        value={item.text}
        placeholder="清单项，回车新增"
        readOnly={readonly}
        spellcheck={false}
        style={{ fontSize: `${fontSize}px` }}
        onInput={(event) => actions.editItems(replaceAt(items, index, { text: event.currentTarget.value }))}
        onKeyDown={(event) => onKeyDown(event, index)}
      />
    </div>
  );
}

export function Checklist(props: ChecklistProps) {
  const { items, fontSize, readonly, actions } = props;
  const windowed = items.length >= WINDOWED_FROM;
  const [rowHeight, setRowHeight] = useState(() => estimatedRowHeight(fontSize));
  const rows = useRowWindow(items.length, rowHeight);
  const focusAfterRender = useRef<number | null>(null);
  // The row holding the text cursor stays drawn when scrolled out of view, or typing would go nowhere.
  const [focused, setFocused] = useState<number | null>(null);

  useLayoutEffect(() => {
    const list = rows.box.current;
    if (!list) return;
    if (windowed) {
      const measured = list.querySelector<HTMLElement>(".check-row")?.offsetHeight;
      if (measured && measured !== rowHeight) setRowHeight(measured);
    }
    const index = focusAfterRender.current;
    if (index == null) return;
    const field = list.querySelector<HTMLInputElement>(`.check-row[data-index="${index}"] .check-text`);
    if (field) {
      focusAfterRender.current = null;
      field.focus();
    } else if (windowed) {
      // Not drawn yet: scroll it into view, the next drawing has it.
      list.scrollTop = Math.max(0, index * rowHeight - list.clientHeight / 2);
      list.dispatchEvent(new Event("scroll"));
    }
  });

  const onKeyDown = (event: KeyboardEvent, index: number) => {
    if (readonly || event.isComposing) return;
    if (event.key === "Enter") {
      event.preventDefault();
      focusAfterRender.current = index + 1;
      actions.editItems([...items.slice(0, index + 1), { done: false, text: "" }, ...items.slice(index + 1)]);
    } else if (event.key === "Backspace" && items[index].text === "" && items.length > 1) {
      event.preventDefault();
      focusAfterRender.current = Math.max(0, index - 1);
      actions.editItems(items.filter((_, i) => i !== index));
    }
  };

  // Store once the focus leaves the list, not when it moves between items.
  const onFocusOut = (event: FocusEvent) => {
    if (!rows.box.current?.contains(event.relatedTarget as Node | null)) void actions.store();
  };
  const onFocusIn = (event: FocusEvent) => {
    const index = (event.target as Element).closest<HTMLElement>(".check-row")?.dataset.index;
    setFocused(index === undefined ? null : Number(index));
  };

  const drawn = windowed ? windowIndexes(rows.first, rows.last, focused, items.length) : items.map((_, i) => i);
  return (
    <div class="checklist" ref={rows.box} onFocusOut={onFocusOut} onFocusIn={onFocusIn} onScroll={windowed ? rows.onScroll : undefined}>
      <div class="checklist-rows" style={windowed ? { position: "relative", height: `${items.length * rowHeight}px` } : undefined}>
        {drawn.map((index) => (
          <Row key={index} item={items[index]} index={index} props={props} onKeyDown={onKeyDown}
            top={windowed ? index * rowHeight : undefined} />
        ))}
      </div>
    </div>
  );
}

/** The rows in view, and the focused row wherever it is. */
function windowIndexes(first: number, last: number, focused: number | null, count: number): number[] {
  const indexes = Array.from({ length: last - first }, (_, i) => first + i);
  if (focused !== null && focused < count && (focused < first || focused >= last)) indexes.push(focused);
  return indexes;
}
