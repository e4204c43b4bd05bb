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

/** Local date-time in the form a datetime-local field takes: YYYY-MM-DDTHH:MM. */
export function toDateTimeField(ms: number): string {
  return `${formatDate(ms)}T${formatClock(ms)}`;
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
