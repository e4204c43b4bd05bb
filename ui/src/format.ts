const pad2 = (n: number) => String(n).padStart(2, "0");

/** Local calendar date as YYYY-MM-DD. */
export function formatDate(ms: number): string {
  const d = new Date(ms);
  return `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

/** Local time as HH:MM. */
export function formatClock(ms: number): string {
  const d = new Date(ms);
  return `${pad2(d.getHours())}:${pad2(d.getMinutes())}`;
}

/** Short due time of the reminder chip, for example 3月7日 09:05. */
export function formatReminderChip(ms: number): string {
  const d = new Date(ms);
  return `${d.getMonth() + 1}月${d.getDate()}日 ${formatClock(ms)}`;
}

/** Reads YYYY-MM-DDTHH:MM (seconds allowed) as local time; null when empty or not a real time. */
export function fromDateTimeField(value: string): number | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2}))?$/.exec(value.trim());
  if (!m) return null;
  const [year, month, day, hour, minute, second] = m.slice(1).map((part) => Number(part ?? 0));
  const d = new Date(year, month - 1, day, hour, minute, second);
  const real = d.getMonth() === month - 1 && d.getDate() === day && hour < 24 && minute < 60;
  return real ? d.getTime() : null;
}

/** Local date and time as YYYY-MM-DD HH:MM. */
export function formatDateTime(ms: number): string {
  return `${formatDate(ms)} ${formatClock(ms)}`;
}

/** A local date and time as typed into the reminder panel's fields, each part as text. */
export interface DateTimeParts {
  year: string;
  month: string;
  day: string;
  hour: string;
  minute: string;
}

export const NO_DATE_TIME: DateTimeParts = { year: "", month: "", day: "", hour: "", minute: "" };

export function toDateTimeParts(ms: number): DateTimeParts {
  const d = new Date(ms);
  return {
    year: String(d.getFullYear()),
    month: pad2(d.getMonth() + 1),
    day: pad2(d.getDate()),
    hour: pad2(d.getHours()),
    minute: pad2(d.getMinutes()),
  };
}

const PART_DIGITS: Record<keyof DateTimeParts, RegExp> = {
  year: /^\d{4}$/, month: /^\d{1,2}$/, day: /^\d{1,2}$/, hour: /^\d{1,2}$/, minute: /^\d{1,2}$/,
};

/**
 * The parts read as a local time: "empty" when every part is blank, null when
 * a part is missing or the whole is not a real time (30 February, 24:00).
 */
export function fromDateTimeParts(parts: DateTimeParts): number | "empty" | null {
  const trimmed = Object.fromEntries(
    Object.entries(parts).map(([name, text]) => [name, text.trim()]),
  ) as unknown as DateTimeParts;
  const names = Object.keys(PART_DIGITS) as Array<keyof DateTimeParts>;
  if (names.every((name) => trimmed[name] === "")) return "empty";
  if (!names.every((name) => PART_DIGITS[name].test(trimmed[name]))) return null;
  const { year, month, day, hour, minute } = trimmed;
  const pad = (text: string) => text.padStart(2, "0");
  return fromDateTimeField(`${year}-${pad(month)}-${pad(day)}T${pad(hour)}:${pad(minute)}`);
}
