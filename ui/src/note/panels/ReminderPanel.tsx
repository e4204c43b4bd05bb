import { useState } from "preact/hooks";
import { api } from "../../bridge/commands";
import { fromDateTimeParts, NO_DATE_TIME, toDateTimeParts, type DateTimeParts } from "../../format";
import type { Note } from "../../types";
import type { NoteActions } from "../model";
import { PanelTitle } from "./Panel";

const MINUTE = 60_000;

export const INCOMPLETE_REMINDER = "提醒时间不完整或无效，提醒未改动";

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

export function initialReminderParts(remindAt: number | null, now: number): DateTimeParts {
  return remindAt != null && remindAt > now ? toDateTimeParts(remindAt) : NO_DATE_TIME;
}

// The date and the 24-hour time are typed into fields of the page itself:
// the web view's own picker speaks the system's language, not Chinese.
const DATE_FIELDS: Array<[keyof DateTimeParts, string, number]> = [["year", "年", 4], ["month", "月", 2], ["day", "日", 2]];
const TIME_FIELDS: Array<[keyof DateTimeParts, string, number]> = [["hour", "时", 2], ["minute", "分", 2]];

interface PartFieldsProps {
  fields: Array<[keyof DateTimeParts, string, number]>;
  parts: DateTimeParts;
  edit(name: keyof DateTimeParts, text: string): void;
  submit(): void;
  separator?: string;
}

function PartFields({ fields, parts, edit, submit, separator }: PartFieldsProps) {
  return (
    <>
      {fields.map(([name, unit, digits], index) => (
        <span key={name} class="reminder-part">
          <input
            type="text"
            inputMode="numeric"
            class={`input reminder-field digits${digits}`}
            aria-label={unit}
            maxLength={digits}
            value={parts[name]}
            onInput={(event) => edit(name, event.currentTarget.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter" && !event.isComposing) submit();
            }}
          />
          {separator ? index < fields.length - 1 && <span class="reminder-unit">{separator}</span> : <span class="reminder-unit">{unit}</span>}
        </span>
      ))}
    </>
  );
}

interface ReminderPanelProps {
  note: Note;
  actions: NoteActions;
  close(): void;
}

export function ReminderPanel({ note, actions, close }: ReminderPanelProps) {
  const [parts, setParts] = useState(() => initialReminderParts(note.remindAt, Date.now()));
  const edit = (name: keyof DateTimeParts, text: string) => setParts((current) => ({ ...current, [name]: text }));

  const save = async (value: DateTimeParts) => {
    const at = fromDateTimeParts(value);
    // A half-typed time must not pass for an empty one: that would clear the reminder.
    if (at === null) return actions.toast(INCOMPLETE_REMINDER);
    const cleared = at === "empty" || at <= 0;
    try {
      await api.setReminder(note.id, cleared ? null : at);
    } catch {
      return;
    }
    await actions.refreshNote();
    close();
    actions.toast(at !== "empty" ? "提醒已设置" : "提醒已清除", "ok");
  };

  const submit = () => void save(parts);

  return (
    <>
      <PanelTitle>到时提醒（弹窗 + 声音）</PanelTitle>
      <div class="preset-row">
        {PRESETS.map(([label, pick]) => (
          <button key={label} type="button" class="preset reminder-preset" onClick={() => setParts(toDateTimeParts(pick()))}>
            {label}
          </button>
        ))}
      </div>
      <div class="reminder-fields">
        <div class="reminder-line"><PartFields fields={DATE_FIELDS} parts={parts} edit={edit} submit={submit} /></div>
        <div class="reminder-line">
          <PartFields fields={TIME_FIELDS} parts={parts} edit={edit} submit={submit} separator=":" />
        </div>
      </div>
      <div class="panel-buttons">
        <button type="button" class="btn primary grow" onClick={submit}>保存提醒</button>
        <button type="button" class="btn" onClick={() => { setParts(NO_DATE_TIME); void save(NO_DATE_TIME); }}>清除</button>
      </div>
    </>
  );
}
