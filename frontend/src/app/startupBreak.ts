// A break left open when the program last closed is settled once per page
// life, as soon as the program holds the signed-in user: one whose time ran
// out is closed at its intended end, one still running is restored (and
// tracking paused) so it can be ended as usual. Whoever needs the outcome
// (the tracking panel tells the user about an expired break) reads this same
// answer: asking again after an expiry would find nothing left to tell.
import { errorText, invoke } from "../bridge/bridge";

export type StartupBreak =
  | { status: "none" }
  | { status: "expired"; break_type: string; duration_seconds: number }
  | {
      status: "active";
      break_id: string;
      break_type: string;
      start_time: number;
      intended_duration_seconds: number;
      elapsed_seconds: number;
      remaining_seconds: number;
      project_id: number | null;
      project_name: string | null;
      task_id: number | null;
      task_name: string | null;
    };

let answer: Promise<StartupBreak | null> | null = null;

/** The program's answer for the signed-in user; null when the check failed (a later call asks again). */
export function checkBreakOnStartup(): Promise<StartupBreak | null> {
  answer ??= invoke<StartupBreak>("check_break_on_startup").then(
    (reply) => {
      console.log("☕ Open break at start-up:", reply.status);
      return reply;
    },
    (error) => {
      console.warn("⚠️ Open break check failed:", errorText(error));
      answer = null;
      return null;
    },
  );
  return answer;
}

/** Forgets the answer at sign-out, so the next signed-in user is asked for. */
export function forgetStartupBreak(): void {
  answer = null;
}
