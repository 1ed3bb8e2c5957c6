// The access token lives only in this page's memory. It is never written to
// local storage, the store file or a cookie; after a page load it is asked
// again from the program, which keeps it in the secret store.
let current: string | null = null;
// Set by the sign-out for the rest of the page's life: a request still in
// flight must not bring the session back by refreshing the token.
let ended = false;

export function getAccessToken(): string | null {
  return current;
}

export function setAccessToken(token: string | null | undefined): void {
  current = token ? token : null;
  if (current) ended = false;
}

export function endSession(): void {
  current = null;
  ended = true;
}

export function sessionEnded(): boolean {
  return ended;
}

/** A new page's memory, no token and no sign-out: for tests, which share one page. */
export function forgetSession(): void {
  current = null;
  ended = false;
}
