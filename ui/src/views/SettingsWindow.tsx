export function SettingsWindow() {
  return <div class="app-shell settings-shell" />;
}
