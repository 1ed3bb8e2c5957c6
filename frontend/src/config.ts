// The service's API base ("{origin}/api/v1"), fixed when the page is built
// (VITE_API_BASE; see csp.config.ts for the default).
declare const __VELKORIN_API_BASE__: string;
export const API_BASE: string = __VELKORIN_API_BASE__;
