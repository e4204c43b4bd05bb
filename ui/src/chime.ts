// Chimes are synthesised with web audio so that no sound files ship with the page set.

type AudioContextClass = typeof AudioContext;

// A context of its own per chime, closed once the chime has sounded: an open
// context keeps the audio thread running (about 5 % of a core without a sound
// device) for as long as the window stays open.
function audio(): AudioContext | null {
  try {
    const Ctor: AudioContextClass | undefined =
      globalThis.AudioContext ?? (globalThis as unknown as { webkitAudioContext?: AudioContextClass }).webkitAudioContext;
    if (!Ctor) return null;
    const context = new Ctor();
    if (context.state === "suspended") void context.resume().catch(() => undefined);
    return context;
  } catch {
    return null;
  }
}

function closeWhenEnded(ctx: AudioContext, last: OscillatorNode): void {
  last.onended = () => void ctx.close().catch(() => undefined);
}

/** One sine note: starts `start` s from now, a 20 ms rise to `peak`, an exponential fall over `duration` s. */
function tone(ctx: AudioContext, frequency: number, start: number, duration: number, peak = 0.22): OscillatorNode {
  const t0 = ctx.currentTime;
  const oscillator = ctx.createOscillator();
  const gain = ctx.createGain();
  oscillator.type = "sine";
  oscillator.frequency.value = frequency;
  oscillator.connect(gain);
  gain.connect(ctx.destination);
  gain.gain.setValueAtTime(0, t0 + start);
  gain.gain.linearRampToValueAtTime(peak, t0 + start + 0.02);
  gain.gain.exponentialRampToValueAtTime(0.0001, t0 + start + duration);
  oscillator.start(t0 + start);
  oscillator.stop(t0 + start + duration + 0.05);
  return oscillator;
}

/** A rising A5-E6 figure, repeated every 0.42 s. */
export function playReminderChime(repeats = 3): void {
  const ctx = audio();
  if (!ctx) return;
  let last: OscillatorNode | null = null;
  for (let k = 0; k < repeats; k++) {
    const start = 0.42 * k;
    tone(ctx, 880, start, 0.18, 0.22);
    last = tone(ctx, 1318.5, start + 0.18, 0.22, 0.18);
  }
  if (last) closeWhenEnded(ctx, last);
  else void ctx.close().catch(() => undefined);
}

/** D6 then G6, overlapping slightly: played after a master password was set. */
export function playConfirmationChime(): void {
  const ctx = audio();
  if (!ctx) return;
  tone(ctx, 1174.7, 0, 0.15, 0.15);
  closeWhenEnded(ctx, tone(ctx, 1568, 0.12, 0.2, 0.12));
}
