// A break left open when the program last closed is settled once per page
// life, as soon as the program holds the signed-in user: one whose time ran
// out is closed at its intended end, one still running is restored (and
// tracking paused) so it can be ended as usual. Whoever needs the outcome
// reads this same answer: asking again after an expiry would find nothing
// left to tell. The page applies it once (claimStartupBreak): applied again
// later, it would bring back a break the user has ended since.
import { z } from "../zod";
import { errorText, invokeChecked } from "../bridge/bridge";

const startupBreakSchema = z.discriminatedUnion("status", [
  z.object({ status: z.literal("none") }),
  z.object({ status: z.literal("expired"), break_type: z.string(), duration_seconds: z.number() }),
  z.object({
    status: z.literal("active"),
    break_id: z.string(),
    break_type: z.string(),
    start_time: z.number(),
    intended_duration_seconds: z.number(),
    elapsed_seconds: z.number(),
    remaining_seconds: z.number(),
    project_id: z.nullable(z.number()),
    project_name: z.nullable(z.string()),
    task_id: z.nullable(z.number()),
    task_name: z.nullable(z.string()),
  }),
]);

export type StartupBreak = z.infer<typeof startupBreakSchema>;

let answer: Promise<StartupBreak | null> | null = null;
let claimed = false;

/** The program's answer for the signed-in user; null when the check failed (a later call asks again). */
export function checkBreakOnStartup(): Promise<StartupBreak | null> {
  const pending = (answer ??= invokeChecked("check_break_on_startup", startupBreakSchema).then(
    (reply) => {
      // A reply of another shape counts as a failed check: a later call asks again.
      if (reply === null) answer = null;
      else console.log("☕ Open break at start-up:", reply.status);
      return reply;
    },
    (error) => {
      console.warn("⚠️ Open break check failed:", errorText(error));
      answer = null;
      return null;
    },
  ));
  return pending;
}

/** True for the first caller only, until the answer is forgotten: the one who applies it. */
export function claimStartupBreak(): boolean {
  if (claimed) return false;
  claimed = true;
  return true;
}

/** Forgets the answer at sign-out, so the next signed-in user is asked for. */
export function forgetStartupBreak(): void {
  answer = null;
  claimed = false;
}
