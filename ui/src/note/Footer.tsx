import { formatReminderChip } from "../format";
import type { Note } from "../types";

export function Footer({ note }: { note: Note }) {
  return (
    <footer class="note-footer">
      {note.encrypted && !note.locked && <span>🔒 已加密</span>}
      {note.remindAt != null && (
        <span class={`remind-chip${note.remindFired ? " fired" : ""}`}>
          ⏰ {formatReminderChip(note.remindAt)}{note.remindFired && "（已响）"}
        </span>
      )}
      <span class="footer-gap" />
      {note.device && <span class="note-device">{note.device}</span>}
    </footer>
  );
}
