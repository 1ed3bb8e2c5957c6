import type { z } from "../zod";

/** Where a value failed its check: paths and messages only, never the value, which may carry a token. */
export function describeIssues(error: z.core.$ZodError): string {
  return error.issues.map((issue) => `${issue.path.map(String).join(".") || "value"}: ${issue.message}`).join("; ");
}
