// The access token lives only in this page's memory. It is never written to
// local storage, the store file or a cookie; after a page load it is asked
// again from the program, which keeps it in the secret store.
let current: string | null = null;

export function getAccessToken(): string | null {
  return current;
}

export function setAccessToken(token: string | null | undefined): void {
  current = token ? token : null;
}
