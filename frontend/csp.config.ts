// Build-time settings of the page: the REST base and the page's own content
// security policy. Scripts come only from the page's origin: the built page
// has no inline script, so script-src needs no 'unsafe-inline'.
export const DEFAULT_API_BASE = "http://localhost:5000/api/v1";
const DEVELOPMENT_ORIGIN = "http://localhost:5000";

export function contentSecurityPolicy(apiBase: string, development: boolean): string {
  const connect = ["'self'", new URL(apiBase).origin];
  if (development && !connect.includes(DEVELOPMENT_ORIGIN)) connect.push(DEVELOPMENT_ORIGIN);
  const directives: [string, string[]][] = [
    ["default-src", ["'self'"]],
    ["connect-src", connect],
    ["font-src", ["'self'"]],
    ["style-src", ["'self'", "'unsafe-inline'"]],
    ["script-src", ["'self'"]],
    ["img-src", ["'self'", "data:"]],
    ["media-src", ["'self'"]],
    ["object-src", ["'none'"]],
    ["base-uri", ["'self'"]],
  ];
  return directives.map(([name, sources]) => `${name} ${sources.join(" ")}`).join("; ") + ";";
}
