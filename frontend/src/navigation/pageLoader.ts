// Loading a path as a new page restarts every atom, timer and provider; it is
// how sign-out and a lost session return to the sign-in screen. Held in an
// object so tests can observe it instead of navigating jsdom.
export const pageLoader = {
  load(path: string): void {
    window.location.assign(path);
  },
};
