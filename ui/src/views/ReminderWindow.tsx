import { useEffect, useState } from "preact/hooks";
import { api } from "../bridge/commands";
import { listen } from "../bridge/events";
import { win } from "../bridge/window";
import { playReminderChime } from "../chime";
import { noteExcerpt } from "../excerpt";
import { formatDateTime } from "../format";
import type { Note } from "../types";

export const FALLBACK_CHIME_MS = 1400;
const ignore = () => undefined;

export function ReminderWindow({ id }: { id: string }) {
  const [note, setNote] = useState<Note | null>(null);
  const [missed, setMissed] = useState(false);

  useEffect(() => {
    let chimed = false;
    let fallback: ReturnType<typeof setTimeout> | undefined;
    let alive = true;
    // Listening comes first: the core's event can arrive while the note is
    // still being read.
    const unlisten = listen("remind://fired", (fired) => {
      if (fired.id !== id) return;
      chimed = true;
      setMissed(fired.missed);
      playReminderChime(fired.missed ? 2 : 3);
    });
    const start = async () => {
      setNote(await api.getNote(id).catch(() => null));
      await win.show().catch(ignore);
      await win.setAlwaysOnTop(true).catch(ignore);
      await win.setFocus().catch(ignore);
      if (!alive) return;
      // When the core's event came before the page listened, ring anyway.
      fallback = setTimeout(() => {
        if (chimed) return;
        chimed = true;
        playReminderChime(2);
      }, FALLBACK_CHIME_MS);
    };
    void start();
    return () => {
      alive = false;
      unlisten();
      clearTimeout(fallback);
    };
  }, [id]);

  const excerpt = noteExcerpt(note?.content);
  const snooze = () => api.snoozeReminder(id, 10).then(() => win.close(), ignore);
  return (
    <div class="app-shell reminder-shell">
      <div class="reminder-head">
        <span class="reminder-glyph">⏰</span>
        <div class="reminder-titles">
          <div class="reminder-title">便签提醒</div>
          <div class="reminder-due">{note?.remindAt != null ? formatDateTime(note.remindAt) : ""}</div>
        </div>
        {missed && <span class="chip warn">错过的提醒</span>}
      </div>
      <div class="reminder-quote">
        {excerpt ? `“${excerpt}”` : <span class="hint">（便签内容为空或已删除）</span>}
      </div>
      <div class="reminder-buttons">
        <button type="button" class="btn primary grow" onClick={() => void api.dismissReminder(id).catch(ignore)}>
          打开便签
        </button>
        <button type="button" class="btn" onClick={() => void snooze()}>贪睡 10 分钟</button>
        <button type="button" class="btn" onClick={() => void win.close().catch(ignore)}>知道了</button>
      </div>
    </div>
  );
}
