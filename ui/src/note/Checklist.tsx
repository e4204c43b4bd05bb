import { useEffect, useRef } from "preact/hooks";
import type { ChecklistItem } from "../checklist";
import type { NoteActions } from "./model";

interface ChecklistProps {
  items: ChecklistItem[];
  fontSize: number;
  readonly: boolean;
  actions: NoteActions;
}

function replaceAt(items: ChecklistItem[], index: number, change: Partial<ChecklistItem>): ChecklistItem[] {
  return items.map((item, i) => (i === index ? { ...item, ...change } : item));
}

export function Checklist({ items, fontSize, readonly, actions }: ChecklistProps) {
  const list = useRef<HTMLDivElement>(null);
  const focusAfterRender = useRef<number | null>(null);

  useEffect(() => {
    const index = focusAfterRender.current;
    if (index == null) return;
    focusAfterRender.current = null;
    list.current?.querySelectorAll<HTMLInputElement>(".check-text")[index]?.focus();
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
    if (!list.current?.contains(event.relatedTarget as Node | null)) void actions.store();
  };

  return (
    <div class="checklist" ref={list} onFocusOut={onFocusOut}>
      {items.map((item, index) => (
        <div key={index} class={`check-row${item.done ? " done" : ""}`}>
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
      ))}
    </div>
  );
}
