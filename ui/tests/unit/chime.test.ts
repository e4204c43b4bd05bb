import { afterEach, describe, expect, it } from "vitest";
import { playConfirmationChime, playReminderChime } from "../../src/chime";

// A stand-in for the browser's audio: records the oscillators each context
// starts and when it is closed.
class FakeContext {
  static made: FakeContext[] = [];
  state = "running";
  currentTime = 0;
  destination = {};
  closed = false;
  oscillators: Array<{ stopAt: number; onended: (() => void) | null }> = [];
  constructor() {
    FakeContext.made.push(this);
  }
  createOscillator() {
    const oscillator = {
      type: "", frequency: { value: 0 }, stopAt: 0, onended: null as (() => void) | null,
      connect: () => undefined, start: () => undefined,
      stop(at: number) { oscillator.stopAt = at; },
    };
    this.oscillators.push(oscillator);
    return oscillator;
  }
  createGain() {
    const ramp = () => undefined;
    return { connect: () => undefined, gain: { setValueAtTime: ramp, linearRampToValueAtTime: ramp, exponentialRampToValueAtTime: ramp } };
  }
  async resume() {}
  async close() {
    this.closed = true;
  }
  // Ends every oscillator in the order they stop, as the audio thread would.
  endAll() {
    [...this.oscillators].sort((a, b) => a.stopAt - b.stopAt).forEach((o) => o.onended?.());
  }
}

afterEach(() => {
  FakeContext.made = [];
  delete (globalThis as { AudioContext?: unknown }).AudioContext;
});

describe("chimes", () => {
  it.each([
    ["reminder chime", () => playReminderChime(3)],
    ["missed-reminder chime", () => playReminderChime(2)],
    ["confirmation chime", () => playConfirmationChime()],
  ])("the %s closes its audio context once it has sounded, not before", (_name, play) => {
    (globalThis as { AudioContext?: unknown }).AudioContext = FakeContext;
    play();
    play();
    expect(FakeContext.made).toHaveLength(2);
    const [first, second] = FakeContext.made;
    expect(first.closed).toBe(false);
    const latest = Math.max(...first.oscillators.map((o) => o.stopAt));
    const ender = first.oscillators.find((o) => o.onended);
    expect(ender?.stopAt).toBe(latest);
    first.endAll();
    expect(first.closed).toBe(true);
    expect(second.closed).toBe(false);
  });
});
