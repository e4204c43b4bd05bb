import { describe, expect, it } from "vitest";
import { formatDate, formatReminderChip, fromDateTimeField, toDateTimeField } from "../../src/format";
import { initialReminderField } from "../../src/note/panels/ReminderPanel";

const local = (y: number, mo: number, d: number, h = 0, mi = 0) => new Date(y, mo - 1, d, h, mi).getTime();

describe("date texts", () => {
  it.each([
    [local(2025, 3, 7, 9, 5), "3月7日 09:05"],
    [local(2025, 12, 31, 23, 59), "12月31日 23:59"],
    [local(2026, 1, 1, 0, 0), "1月1日 00:00"],
  ])("reminder chip of %i is %s", (ms, text) => {
    expect(formatReminderChip(ms)).toBe(text);
  });

  it.each([
    [local(2025, 3, 7, 23, 59), "2025-03-07"],
    [local(2024, 11, 20), "2024-11-20"],
  ])("title date of %i is %s", (ms, text) => {
    expect(formatDate(ms)).toBe(text);
  });

  it("writes the date-time field to the minute", () => {
    expect(toDateTimeField(new Date(2025, 2, 7, 9, 5, 42).getTime())).toBe("2025-03-07T09:05");
  });

  it.each([
    ["2025-03-07T09:05", local(2025, 3, 7, 9, 5)],
    ["", null],
    ["2025-02-30T10:00", null],
    ["2025-03-07T24:00", null],
    ["tomorrow", null],
  ])("reads the field %j", (value, ms) => {
    expect(fromDateTimeField(value)).toBe(ms);
  });

  it.each([
    [local(2025, 3, 7, 9, 5), local(2025, 3, 7, 9, 0), "2025-03-07T09:05"],
    [local(2025, 3, 7, 9, 5), local(2025, 3, 7, 10, 0), ""],
    [null, local(2025, 3, 7, 10, 0), ""],
  ])("reminder field opens for %s at %s as %j", (remindAt, now, field) => {
    expect(initialReminderField(remindAt, now)).toBe(field);
  });
});
