// The page is an application, not a document: no browser context menu and no
// reload shortcuts, which would drop the running clock.
export function isReloadShortcut(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "shiftKey">): boolean {
  return event.key === "F5" || (event.ctrlKey && event.key === "r") || (event.ctrlKey && event.shiftKey && event.key === "R");
}

export function installKeyGuards(target: Document = document): void {
  target.addEventListener("contextmenu", (event) => event.preventDefault());
  target.addEventListener("keydown", (event) => {
    if (isReloadShortcut(event)) event.preventDefault();
  });
}
