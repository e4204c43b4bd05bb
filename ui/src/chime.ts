// Chimes are synthesised with web audio so that no sound files ship with the page set.

type AudioContextClass = typeof AudioContext;
let context: AudioContext | null = null;

function audio(): AudioContext | null {
  try {
    if (!context) {
      const Ctor: AudioContextClass | undefined =
        window.AudioContext ?? (window as unknown as { webkitAudioContext?: AudioContextClass }).webkitAudioContext;
      if (!Ctor) return null;
      context = new Ctor();
    }
    if (context.state === "suspended") void context.resume().catch(() => undefined);
    return context;
  } catch {
    return null;
  }
}

/** One sine note: starts `start` s from now, a 20 ms rise to `peak`, an exponential fall over `duration` s. */
function tone(ctx: AudioContext, frequency: number, start: number, duration: number, peak = 0.22): void {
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
}

/** A rising A5-E6 figure, repeated every 0.42 s. */
export function playReminderChime(repeats = 3): void {
  const ctx = audio();
  if (!ctx) return;
  for (let k = 0; k < repeats; k++) {
    const start = 0.42 * k;
    tone(ctx, 880, start, 0.18, 0.22);
    tone(ctx, 1318.5, start + 0.18, 0.22, 0.18);
  }
}

/** D6 then G6, overlapping slightly: played after a master password was set. */
export function playConfirmationChime(): void {
  const ctx = audio();
  if (!ctx) return;
  tone(ctx, 1174.7, 0, 0.15, 0.15);
  tone(ctx, 1568, 0.12, 0.2, 0.12);
}
