import { useLayoutEffect, useRef } from "preact/hooks";
import type { NoteActions } from "./model";

interface EditorProps {
  text: string;
  fontSize: number;
  readonly: boolean;
  actions: NoteActions;
}

/**
 * The field's text is written only when it differs from what the field
 * already holds: handing a megabyte back to it on every key (and reading it
 * back to compare) made typing in a long note stall.
 */
export function Editor({ text, fontSize, readonly, actions }: EditorProps) {
  const field = useRef<HTMLTextAreaElement>(null);
  const held = useRef<string | null>(null);
  useLayoutEffect(() => {
    if (!field.current || text === held.current) return;
    held.current = text;
    field.current.value = text;
  }, [text]);
  return (
    <textarea
      ref={field}
      class="note-editor"
      placeholder="随手记录…"
      readOnly={readonly}
      spellcheck={false}
      style={{ fontSize: `${fontSize}px` }}
      onInput={(event) => {
        const value = event.currentTarget.value;
        held.current = value;
        actions.editText(value);
      }}
      onBlur={() => void actions.store()}
    />
  );
}
