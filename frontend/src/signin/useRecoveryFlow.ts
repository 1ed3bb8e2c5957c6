import { useEffect, useState, type FormEvent } from "react";
import { RESEND_SECONDS, forgetRecovery, loadRecoveryProgress, rememberOtpSent, requestOtp, resetPassword } from "./recovery";
import { fieldMessages, forgotPasswordSchema, resetPasswordSchema } from "./validation";

export type RecoveryFlow = ReturnType<typeof useRecoveryFlow>;

/** The recovery screen's state, resumed from local storage, and its three actions. */
export function useRecoveryFlow() {
  const [initial] = useState(loadRecoveryProgress);
  const [step, setStep] = useState(initial.step);
  const [email, setEmail] = useState(initial.email);
  const [countdown, setCountdown] = useState(initial.countdown);
  const [otp, setOtp] = useState("");
  const [newPassword, setNewPassword] = useState("");
  const [confirmPassword, setConfirmPassword] = useState("");
  const [errors, setErrors] = useState<Record<string, string[]>>({});
  const [generalError, setGeneralError] = useState("");
  const [loading, setLoading] = useState(false);
  const [done, setDone] = useState(false);

  const counting = step === "reset" && countdown > 0;
  useEffect(() => {
    if (!counting) return;
    const timer = setInterval(() => setCountdown((left) => Math.max(0, left - 1)), 1000);
    return () => clearInterval(timer);
  }, [counting]);

  const sendOtp = async (event?: FormEvent) => {
    event?.preventDefault();
    setErrors({});
    setGeneralError("");
    const check = forgotPasswordSchema.safeParse({ email });
    if (!check.success) {
      setErrors({ email: [fieldMessages(check.error).email[0]] });
      return;
    }
    setLoading(true);
    try {
      await requestOtp(email);
      rememberOtpSent(email);
      setStep("reset");
      setCountdown(RESEND_SECONDS);
    } catch (error) {
      setGeneralError((error as Error).message);
    } finally {
      setLoading(false);
    }
  };

  // An e-mail error goes as soon as the address typed is valid.
  const typeEmail = (value: string) => {
    setEmail(value);
    if (forgotPasswordSchema.safeParse({ email: value }).success)
      setErrors((shown) => (shown.email ? { ...shown, email: [] } : shown));
  };

  const editEmail = () => {
    setStep("email");
    forgetRecovery();
  };

  const reset = async (event: FormEvent) => {
    event.preventDefault();
    setErrors({});
    setGeneralError("");
    const check = resetPasswordSchema.safeParse({ otp, newPassword, confirmPassword });
    if (!check.success) {
      const messages = fieldMessages(check.error);
      setErrors({ ...messages, confirmPassword: messages.confirmPassword?.slice(0, 1) ?? [] });
      return;
    }
    setLoading(true);
    try {
      await resetPassword(email, otp, newPassword);
      forgetRecovery();
      setDone(true);
    } catch (error) {
      setGeneralError((error as Error).message);
    } finally {
      setLoading(false);
    }
  };

  return {
    step,
    email,
    setEmail: typeEmail,
    countdown,
    otp,
    setOtp,
    newPassword,
    setNewPassword,
    confirmPassword,
    setConfirmPassword,
    errors,
    generalError,
    loading,
    done,
    sendOtp,
    editEmail,
    reset,
  };
}
