// Password recovery against the service: plain JSON requests, no token.
import { replyTooLarge } from "../api/replySize";
import { sendToService, type ServiceReply } from "../api/serviceRequest";
import { KEYS, readInteger, readText, removeKeys, writeText } from "../state/storage";

export const RESEND_SECONDS = 300;

/** The service's own words in an error reply ({"message": ...}), when it gave any. */
function serviceMessage(reply: ServiceReply): string | null {
  try {
    const data = JSON.parse(reply.body) as unknown;
    return data && typeof data === "object" && "message" in data && typeof data.message === "string" ? data.message : null;
  } catch {
    return null;
  }
}

async function post(path: string, body: unknown, fallback: string): Promise<void> {
  let reply: ServiceReply;
  try {
    reply = await sendToService({ method: "POST", path, contentType: "application/json", body: JSON.stringify(body) });
  } catch (error) {
    // Only a success reply is refused for its size: the service said yes, and its body is not read.
    if (replyTooLarge(error)) return;
    throw new Error(fallback, { cause: error });
  }
  if (reply.status >= 200 && reply.status <= 299) return;
  throw new Error(serviceMessage(reply) || fallback);
}

export const requestOtp = (email: string) => post("/auth/forgot-password", { email }, "Failed to send OTP");

export const resetPassword = (email: string, otp: string, newPassword: string) =>
  post("/auth/reset-password", { email, otp, newPassword }, "Reset failed");

export interface RecoveryProgress {
  step: "email" | "reset";
  email: string;
  countdown: number;
}

/** Where an interrupted recovery stands, from local storage. */
export function loadRecoveryProgress(now = Date.now()): RecoveryProgress {
  const step = readText(KEYS.fpStep) === "reset" ? "reset" : "email";
  const sentAt = readInteger(KEYS.fpOtpSentAt);
  const elapsed = sentAt === null ? RESEND_SECONDS : Math.floor((now - sentAt) / 1000);
  return {
    step,
    email: readText(KEYS.fpEmail) ?? "",
    countdown: step === "reset" && elapsed < RESEND_SECONDS ? RESEND_SECONDS - Math.max(0, elapsed) : 0,
  };
}

export function rememberOtpSent(email: string, now = Date.now()): void {
  writeText(KEYS.fpStep, "reset");
  writeText(KEYS.fpEmail, email);
  writeText(KEYS.fpOtpSentAt, String(now));
}

export function forgetRecovery(): void {
  removeKeys(KEYS.fpStep, KEYS.fpEmail, KEYS.fpOtpSentAt);
}

/** Seconds as minutes, a colon and two-digit seconds (180 → "3:00"). */
export function formatCountdown(seconds: number): string {
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
}
