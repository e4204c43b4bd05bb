export function ReminderWindow(_: { id: string }) {
  return <div class="app-shell reminder-shell" />;
}
