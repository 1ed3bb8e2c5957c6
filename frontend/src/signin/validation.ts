import { z } from "../zod";

export interface FieldErrors {
  email?: string;
  password?: string;
}

const SIMPLE_EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/** The first failing rule of each sign-in field. */
export function validateSignIn(email: string, password: string): FieldErrors {
  const errors: FieldErrors = {};
  const trimmed = email.trim();
  if (!trimmed) errors.email = "Email is required";
  else if (trimmed.length > 255) errors.email = "Email is too long";
  else if (!SIMPLE_EMAIL.test(trimmed)) errors.email = "Please enter a valid email address";
  if (!password) errors.password = "Password is required";
  else if (password.length < 6) errors.password = "Password must be at least 6 characters long";
  return errors;
}

export const signInSchema = z.object({
  email: z
    .string()
    .check(
      z.minLength(1, "Email is required"),
      z.maxLength(255, "Email is too long"),
      z.email("Please enter a valid email address"),
    ),
  password: z
    .string()
    .check(z.minLength(1, "Password is required"), z.minLength(6, "Password must be at least 6 characters long")),
});

export const forgotPasswordSchema = z.object({ email: z.email("Please enter a valid email") });

export const resetPasswordSchema = z
  .object({
    otp: z.string().check(z.length(6, "OTP must be 6 digits")),
    newPassword: z
      .string()
      .check(
        z.minLength(8, "Password must be at least 8 characters"),
        z.regex(/[A-Z]/, "Must contain an uppercase letter"),
        z.regex(/[a-z]/, "Must contain a lowercase letter"),
        z.regex(/[0-9]/, "Must contain a digit"),
        z.regex(/[^A-Za-z0-9]/, "Must contain a special character"),
      ),
    confirmPassword: z.string().check(z.minLength(1, "Confirm your password")),
  })
  .check(
    z.refine((form) => form.confirmPassword === "" || form.confirmPassword === form.newPassword, {
      message: "Passwords do not match",
      path: ["confirmPassword"],
    }),
  );

/** Every message per field, in rule order. */
export function fieldMessages(error: z.core.$ZodError): Record<string, string[]> {
  const messages: Record<string, string[]> = {};
  for (const issue of error.issues) {
    const field = String(issue.path[0] ?? "form");
    (messages[field] ??= []).push(issue.message);
  }
  return messages;
}

/** Second check of the sign-in form: each field shows the message of its last failing rule. */
export function checkSignInSchema(email: string, password: string): FieldErrors {
  const result = signInSchema.safeParse({ email, password });
  if (result.success) return {};
  const messages = fieldMessages(result.error);
  return { email: messages.email?.at(-1), password: messages.password?.at(-1) };
}

export const STRENGTH_RULES: { label: string; test: (password: string) => boolean }[] = [
  { label: "At least 8 characters", test: (p) => p.length >= 8 },
  { label: "At least one number", test: (p) => /[0-9]/.test(p) },
  { label: "At least one lowercase letter", test: (p) => /[a-z]/.test(p) },
  { label: "At least one uppercase letter", test: (p) => /[A-Z]/.test(p) },
  { label: "At least one special character", test: (p) => /[^A-Za-z0-9]/.test(p) },
];

export type StrengthLevel = { count: number; label: string; tone: "none" | "weak" | "medium" | "strong" };

export function passwordStrength(password: string): StrengthLevel {
  const count = STRENGTH_RULES.filter((rule) => rule.test(password)).length;
  if (count === 0) return { count, label: "Enter a password", tone: "none" };
  if (count <= 2) return { count, label: "Weak password", tone: "weak" };
  if (count === 3) return { count, label: "Medium password", tone: "medium" };
  return { count, label: "Strong password", tone: "strong" };
}
