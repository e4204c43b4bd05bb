import { describe, expect, it } from "vitest";
import {
  formatDate, formatReminderChip, fromDateTimeField, fromDateTimeParts, NO_DATE_TIME, toDateTimeParts,
} from "../../src/format";
import { initialReminderParts } from "../../src/note/panels/ReminderPanel";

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

  it.each([
    ["2025-03-07T09:05", local(2025, 3, 7, 9, 5)],
    ["", null],
    ["2025-02-30T10:00", null],
    ["2025-03-07T24:00", null],
    ["tomorrow", null],
  ])("reads the field %j", (value, ms) => {
    expect(fromDateTimeField(value)).toBe(ms);
  });

  const march7 = { year: "2025", month: "03", day: "07", hour: "09", minute: "05" };

  it.each([
    [local(2025, 3, 7, 9, 5), local(2025, 3, 7, 9, 0), march7],
    [local(2025, 3, 7, 9, 5), local(2025, 3, 7, 10, 0), NO_DATE_TIME],
    [null, local(2025, 3, 7, 10, 0), NO_DATE_TIME],
  ])("reminder fields open for %s at %s as %j", (remindAt, now, parts) => {
    expect(initialReminderParts(remindAt, now)).toEqual(parts);
  });

  it("writes the reminder fields to the minute, 24-hour clock", () => {
    expect(toDateTimeParts(new Date(2025, 2, 7, 21, 5, 42).getTime())).toEqual({ ...march7, hour: "21" });
  });

  it.each([
    [march7, local(2025, 3, 7, 9, 5)],
    [{ ...march7, month: "3", day: "7", hour: "9", minute: " 5 " }, local(2025, 3, 7, 9, 5)],
    [NO_DATE_TIME, "empty"],
    [{ ...NO_DATE_TIME, hour: " " }, "empty"],
    [{ ...march7, day: "" }, null],
    [{ ...march7, minute: "" }, null],
    [{ ...march7, year: "25" }, null],
    [{ ...march7, month: "02", day: "30" }, null],
    [{ ...march7, hour: "24" }, null],
    [{ ...march7, minute: "6x" }, null],
  ])("reads the reminder fields %j", (parts, expected) => {
    expect(fromDateTimeParts(parts)).toBe(expected);
  });
});
