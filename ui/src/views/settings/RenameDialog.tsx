import { useLayoutEffect, useRef, useState } from "preact/hooks";
import type { Group } from "../../types";
import { textFrom } from "./fields";

interface RenameDialogProps {
  group: Group;
  /** Called with the typed name, or with null when the dialog was cancelled. */
  done(name: string | null): void;
}

/** Asks for a group's new name inside the page, in the settings' own look and language. */
export function RenameDialog({ group, done }: RenameDialogProps) {
  const [name, setName] = useState(group.name);
  const field = useRef<HTMLInputElement>(null);
  useLayoutEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.isComposing) return;
    if (event.key === "Enter") done(name);
    if (event.key !== "Escape") return;
    // Esc closes the dialog, not the whole window.
    event.preventDefault();
    event.stopPropagation();
    done(null);
  };
  return (
    <div class="dialog-backdrop" onClick={(event) => event.target === event.currentTarget && done(null)}>
      <div class="dialog" role="dialog" aria-label="修改分组名" onKeyDown={onKeyDown}>
        <div class="dialog-title">修改分组名</div>
        <input ref={field} type="text" class="input" value={name} onInput={(e) => setName(textFrom(e))} />
        <div class="button-row dialog-buttons">
          <button type="button" class="btn" onClick={() => done(null)}>取消</button>
          <button type="button" class="btn primary" onClick={() => done(name)}>确定</button>
        </div>
      </div>
    </div>
  );
}
