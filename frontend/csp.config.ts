// The page's own content security policy as the build writes it. The program
// replaces it when it serves the page with its run-time policy, whose
// connect-src is the service it was started with; elsewhere (the page's
// browser tests, the development server) the service is reached on the page's
// own origin, or on the plain-HTTP development endpoint in development builds.
// Scripts come only from the page's origin: the built page has no inline
// script, so script-src needs no 'unsafe-inline'.
const DEVELOPMENT_ORIGIN = "http://localhost:5000";

export function contentSecurityPolicy(development: boolean): string {
  const connect = ["'self'"];
  if (development) connect.push(DEVELOPMENT_ORIGIN);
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
