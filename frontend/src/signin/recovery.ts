// Password recovery against the service: plain JSON requests, no token.
import { serviceApiBase } from "../bridge/bridge";
import { announcedSize, readBoundedText } from "../api/replySize";
import { KEYS, readInteger, readText, removeKeys, writeText } from "../state/storage";

export const RESEND_SECONDS = 300;

async function post(path: string, body: unknown, fallback: string): Promise<void> {
  let reply: Response;
  try {
    reply = await fetch(serviceApiBase() + path, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
  } catch {
    throw new Error(fallback);
  }
  if (reply.ok) return;
  const message = await readBoundedText(reply.body, announcedSize(reply.headers.get("Content-Length")))
    .then((text) => JSON.parse(text) as unknown)
    .then((data) =>
      data && typeof data === "object" && "message" in data && typeof data.message === "string" ? data.message : null,
    )
    .catch(() => null);
  throw new Error(message || fallback);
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
