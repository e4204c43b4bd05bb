export type Route =
  | { view: "note"; id: string }
  | { view: "reminder"; id: string }
  | { view: "settings" }
  | { view: "list" }
  | { view: "blank" };

const ID_ROUTES = [["note/", "note"], ["reminder/", "reminder"]] as const;

export function parseRoute(hash: string): Route {
  const path = hash.startsWith("#") ? hash.slice(1) : hash;
  for (const [prefix, view] of ID_ROUTES) {
    if (!path.startsWith(prefix)) continue;
    try {
      return { view, id: decodeURIComponent(path.slice(prefix.length)) };
    } catch {
      return { view: "blank" };
    }
  }
  if (path === "settings" || path === "list") return { view: path };
  return { view: "blank" };
}
