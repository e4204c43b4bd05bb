import { useState } from "preact/hooks";
import { api } from "../../bridge/commands";
import { fromDateTimeField, toDateTimeField } from "../../format";
import type { Note } from "../../types";
import type { NoteActions } from "../model";
import { PanelTitle } from "./Panel";

const MINUTE = 60_000;

function atClock(daysAhead: number, hour: number): number {
  const d = new Date();
  d.setDate(d.getDate() + daysAhead);
  d.setHours(hour, 0, 0, 0);
  return d.getTime();
}

const PRESETS: Array<[string, () => number]> = [
  ["10分钟后", () => Date.now() + 10 * MINUTE],
  ["1小时后", () => Date.now() + 60 * MINUTE],
  ["今天18点", () => atClock(0, 18)],
  ["明天9点", () => atClock(1, 9)],
];

export function initialReminderField(remindAt: number | null, now: number): string {
  return remindAt != null && remindAt > now ? toDateTimeField(remindAt) : "";
}

interface ReminderPanelProps {
  note: Note;
  actions: NoteActions;
  close(): void;
}

export function ReminderPanel({ note, actions, close }: ReminderPanelProps) {
  const [field, setField] = useState(() => initialReminderField(note.remindAt, Date.now()));

  const save = async (value: string) => {
    const at = fromDateTimeField(value);
    try {
      await api.setReminder(note.id, at != null && at > 0 ? at : null);
    } catch {
      return;
    }
    await actions.refreshNote();
    close();
    actions.toast(at != null ? "提醒已设置" : "提醒已清除", "ok");
  };

  return (
    <>
      <PanelTitle>到时提醒（弹窗 + 声音）</PanelTitle>
      <div class="preset-row">
        {PRESETS.map(([label, pick]) => (
          <button key={label} type="button" class="preset reminder-preset" onClick={() => setField(toDateTimeField(pick()))}>
            {label}
          </button>
        ))}
      </div>
      <input
        type="datetime-local"
        class="input reminder-field"
        value={field}
        onInput={(event) => setField(event.currentTarget.value)}
      />
      <div class="panel-buttons">
        <button type="button" class="btn primary grow" onClick={() => void save(field)}>保存提醒</button>
        <button type="button" class="btn" onClick={() => { setField(""); void save(""); }}>清除</button>
      </div>
    </>
  );
}
