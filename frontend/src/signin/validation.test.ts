import { describe, expect, it } from "vitest";
import { formatCountdown, loadRecoveryProgress } from "./recovery";
import { checkSignInSchema, fieldMessages, passwordStrength, resetPasswordSchema, validateSignIn } from "./validation";

describe("sign-in validation", () => {
  it.each([
    ["", "secret1", { email: "Email is required" }],
    ["   ", "secret1", { email: "Email is required" }],
    ["a".repeat(250) + "@x.com", "secret1", { email: "Email is too long" }],
    ["dana@example", "secret1", { email: "Please enter a valid email address" }],
    ["dana @example.com", "secret1", { email: "Please enter a valid email address" }],
    ["dana@example.com", "", { password: "Password is required" }],
    ["dana@example.com", "12345", { password: "Password must be at least 6 characters long" }],
    ["  Dana@Example.com ", "123456", {}],
  ])("%j / %j", (email, password, expected) => {
    expect(validateSignIn(email, password)).toEqual(expected);
  });

  it("the schema check shows each field's last failing rule", () => {
    expect(checkSignInSchema("", "")).toEqual({ email: "Please enter a valid email address", password: "Password must be at least 6 characters long" });
    expect(checkSignInSchema("dana@example.com", "123456")).toEqual({});
  });
});

describe("password reset", () => {
  const messages = (form: { otp: string; newPassword: string; confirmPassword: string }) => {
    const result = resetPasswordSchema.safeParse(form);
    return result.success ? {} : fieldMessages(result.error);
  };

  it("lists every unmet password rule and a mismatch under the confirmation", () => {
    expect(messages({ otp: "123", newPassword: "abc", confirmPassword: "abd" })).toEqual({
      otp: ["OTP must be 6 digits"],
      newPassword: ["Password must be at least 8 characters", "Must contain an uppercase letter", "Must contain a digit", "Must contain a special character"],
      confirmPassword: ["Passwords do not match"],
    });
    expect(messages({ otp: "123456", newPassword: "Abcdef1!", confirmPassword: "" })).toEqual({ confirmPassword: ["Confirm your password"] });
    expect(messages({ otp: "123456", newPassword: "Abcdef1!", confirmPassword: "Abcdef1!" })).toEqual({});
  });

  it.each([
    ["", 0, "Enter a password"],
    ["abc", 1, "Weak password"],
    ["abcdefgh", 2, "Weak password"],
    ["abcdefg1", 3, "Medium password"],
    ["Abcdefg1", 4, "Strong password"],
    ["Abcdefg1!", 5, "Strong password"],
  ])("strength of %j: %i rules, %s", (password, count, label) => {
    expect(passwordStrength(password)).toMatchObject({ count, label });
  });

  it("resumes an outstanding code with the resend countdown from the stored time", () => {
    const now = 1_700_000_000_000;
    localStorage.setItem("fpStep", "reset");
    localStorage.setItem("fpEmail", "dana@example.com");
    localStorage.setItem("fpOtpSentAt", String(now - 120_000));
    const progress = loadRecoveryProgress(now);
    expect(progress).toEqual({ step: "reset", email: "dana@example.com", countdown: 180 });
    expect(formatCountdown(progress.countdown)).toBe("3:00");
    expect(loadRecoveryProgress(now + 400_000).countdown).toBe(0);
    localStorage.clear();
    expect(loadRecoveryProgress(now)).toEqual({ step: "email", email: "", countdown: 0 });
  });
});
